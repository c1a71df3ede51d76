// The command station's track power, switched from toolbar button 5.
#pragma once

int ZentraleEinAusPr(int tell);
int ZentraleEinstellenPr();
