# Writes seeds for fuzz_file_lines into OUT: the sample layout with its route file (under a
# name of its own: the server may not replace shipped files), each track-diagram fixture, and
# a short timetable, each as the server transfers it.
file(MAKE_DIRECTORY ${OUT})

file(READ ${SOURCE_DIR}/data/Stellwerk/Bahnhof.bws layout)
file(READ ${SOURCE_DIR}/data/Stellwerk/Bahnhof.fs route)
file(WRITE ${OUT}/transfer_sample_with_route
     "0Stellwerk\\Gesendet.bws\n${layout}!S-ENDE!1600000000!1600000000!Gesendet.fs!\n"
     "${route}!F-ENDE!1600000000!1600000000  !\n")

file(GLOB fixtures ${SOURCE_DIR}/tests/fixtures/*.bws)
foreach(f ${fixtures})
  get_filename_component(name ${f} NAME)
  file(READ ${f} content)
  file(WRITE ${OUT}/transfer_${name} "0${name}\n${content}!S-ENDE!1!1! !\n")
endforeach()

file(WRITE ${OUT}/transfer_timetable
     "1Plan.fp3\n1,1,1,0,0,0,0,0,V 200\n2,1,2,0,0,0,0,0,\nKommentar\n!P-ENDE!1600000000!1600000000  !\n")
