// A text the user reads, kept as what it is made of: language texts by number and values shown
// as they are (a name, a number, a fixed line of the system's own). Kept so, it reads anew in
// another language: a status line written before a language switch is composed again after
// it, also where a value is itself a language text (the route word of a refusal).
#pragma once
#include <string>
#include <vector>

class MessageText {
  public:
    MessageText() = default;
    // A text with no language part.
    explicit MessageText(std::string value);

    MessageText& text(int number);  // language text `number`
    MessageText& value(std::string v);
    MessageText& value(long long v);  // in decimal
    MessageText& append(const MessageText& more);
    MessageText& operator+=(const MessageText& more) { return append(more); }
    MessageText& operator+=(const std::string& v) { return value(v); }

    // The text in the current language.
    std::string str() const;
    bool empty() const { return parts_.empty(); }

    // One line that carries the parts through a text field (the worker's command queue), and
    // back; a line that pack() did not make comes back as one value.
    std::string pack() const;
    static MessageText unpack(const std::string& packed);

    bool operator==(const MessageText& other) const;

  private:
    struct Part {
        int number = 0;  // above 0: language text `number`, else `value`
        std::string value;
        bool operator==(const Part& o) const { return number == o.number && value == o.value; }
    };
    std::vector<Part> parts_;
};

// Language text `number` as the first part of a message.
MessageText messageText(int number);

// Messages are written as the strings were: messageText(186) + messageText(553) + " " + number.
MessageText operator+(MessageText a, const MessageText& b);
MessageText operator+(MessageText a, const std::string& value);
MessageText operator+(const std::string& value, const MessageText& b);
