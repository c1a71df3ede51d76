// The table of interface types and the probing of the serial ports.
#pragma once

int SchnittstellenTabelleLesenPr();
