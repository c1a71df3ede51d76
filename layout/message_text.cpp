/*
 * Builds a message as a row of parts, turns it into readable text, and carries it through a plain
 * string and back. Adding calls return the message, so they chain; str() looks each numbered text
 * up when it is called. pack() and unpack() share one format and must change together.
 */
#include "layout/message_text.h"

#include "layout/services.h"

namespace {

// The packed form: a mark, then per part "T<number>;" or "V<length>;<value>". The mark is a
// character no text of the desk holds, so a plain line is never taken for a packed one.
constexpr char kMark = '\x1e';
// No text number or value length of a message comes near it; a number beyond it is no packing.
constexpr size_t kLargest = 100000000;

}  // namespace

MessageText::MessageText(std::string value) {
    if (!value.empty()) parts_.push_back({0, std::move(value)});
}

MessageText& MessageText::text(int number) {
    // Number 0 marks a value part, so a number of 0 or below adds nothing.
    if (number > 0) parts_.push_back({number, {}});
    return *this;
}

MessageText& MessageText::value(std::string v) {
    if (v.empty()) return *this;
    // Neighbouring values melt into one part: "a" then "b" is stored as "ab". So two messages that
    // read alike compare equal however their values were split.
    if (!parts_.empty() && parts_.back().number == 0)
        parts_.back().value += v;
    else
        parts_.push_back({0, std::move(v)});
    return *this;
}

MessageText& MessageText::value(long long v) {
    return value(std::to_string(v));
}

MessageText& MessageText::append(const MessageText& more) {
    for (const Part& p : more.parts_) p.number > 0 ? text(p.number) : value(p.value);
    return *this;
}

std::string MessageText::str() const {
    std::string s;
    for (const Part& p : parts_) s += p.number > 0 ? languageText(p.number) : p.value;
    return s;
}

std::string MessageText::pack() const {
    std::string s(1, kMark);
    for (const Part& p : parts_) {
        if (p.number > 0)
            s += "T" + std::to_string(p.number) + ";";
        else
            s += "V" + std::to_string(p.value.size()) + ";" + p.value;
    }
    return s;
}

MessageText MessageText::unpack(const std::string& packed) {
    if (packed.empty() || packed[0] != kMark) return MessageText(packed);
    MessageText m;
    size_t i = 1;
    while (i < packed.size()) {
        const char kind = packed[i];
        const size_t semi = packed.find(';', i + 1);
        if ((kind != 'T' && kind != 'V') || semi == std::string::npos) return MessageText(packed);
        size_t n = 0;
        for (size_t k = i + 1; k < semi; ++k) {
            // The limit is tested before the multiplication, so n ends at 1000000009 at most and
            // still fits the int it is cast to below.
            if (packed[k] < '0' || packed[k] > '9' || n > kLargest) return MessageText(packed);
            n = n * 10 + static_cast<size_t>(packed[k] - '0');
        }
        if (kind == 'T') {
            if (n == 0) return MessageText(packed);
            m.text(static_cast<int>(n));
            i = semi + 1;
        } else {
            // A length running past the end means the line was not packed; the whole line then
            // becomes one value.
            if (n > packed.size() - semi - 1) return MessageText(packed);
            m.value(packed.substr(semi + 1, n));
            i = semi + 1 + n;
        }
    }
    return m;
}

bool MessageText::operator==(const MessageText& other) const {
    return parts_ == other.parts_;
}

MessageText messageText(int number) {
    return MessageText().text(number);
}

MessageText operator+(MessageText a, const MessageText& b) {
    return a.append(b);
}

MessageText operator+(MessageText a, const std::string& value) {
    return a.value(value);
}

MessageText operator+(const std::string& value, const MessageText& b) {
    return MessageText(value).append(b);
}
