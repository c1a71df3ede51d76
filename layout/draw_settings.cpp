#include "layout/draw_settings.h"

int32_t FarbTabelle[21] = {0xC0C0C0, 0x000000, 0xEE0000, 0x0000FF, 0x00FFFF,
                           0xE7FFCE, 0xFFFF80, 0x909090, 0xDCFFFF, 0xFFFBBB,
                           0x0000FF, 0xC0C0C0, 0x000000, 0x000000, 0x909090};
int8_t BlockDicke = 7;
int8_t BlockWDicke = 5;
int8_t WeicheRMAus = 0;
int8_t WeicheDrehen = 0;
int32_t TextFarbe = 0;

void drawSettingsDefaults() {
    static const int32_t defaults[15] = {0xC0C0C0, 0x000000, 0xEE0000, 0x0000FF, 0x00FFFF,
                                         0xE7FFCE, 0xFFFF80, 0x909090, 0xDCFFFF, 0xFFFBBB,
                           0x0000FF, 0xC0C0C0, 0x000000, 0x000000, 0x909090};
    for (int i = 0; i < 15; ++i) FarbTabelle[i] = defaults[i];
    BlockDicke = 7;
    BlockWDicke = 5;
    WeicheRMAus = 0;
    WeicheDrehen = 0;
    TextFarbe = 0;
}
