#include "common/digits.h"

int NichtZiffernZaehlenPr(const std::string& text) {
    // Characters, not bytes: the continuation bytes of a UTF-8 character are not counted.
    int n = 0;
    for (unsigned char c : text)
        if ((c < '0' || c > '9') && (c & 0xC0) != 0x80) ++n;
    return n;
}
