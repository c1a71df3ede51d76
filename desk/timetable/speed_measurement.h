// The speed-measurement settings window.
#pragma once

int GeschwindigkeitMessenFensterPr();
