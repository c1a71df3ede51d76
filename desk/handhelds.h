// The handhelds and the other clients of the server: their windows.
#pragma once

int ClientListeFensterPr();
int HandreglerInfoFensterPr();
