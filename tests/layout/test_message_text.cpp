// A message kept as its language texts and values: it reads in the language of the moment it is
// shown, and it survives the trip through the worker's command queue (a text field) whole.
#include <gtest/gtest.h>

#include "layout/message_text.h"
#include "layout/services.h"

namespace {

struct Texts {
    Texts() {
        services.text = [this](int n) { return (english ? "EN" : "DE") + std::to_string(n) + " "; };
    }
    ~Texts() { services.text = nullptr; }
    bool english = false;
};

TEST(MessageText, ReadsInTheLanguageOfTheMomentItIsShown) {
    Texts texts;
    // The route word is an argument, and a text of its own.
    const MessageText m = messageText(186) + messageText(553) + "007";
    EXPECT_EQ(m.str(), "DE186 DE553 007");
    texts.english = true;
    EXPECT_EQ(m.str(), "EN186 EN553 007");
    EXPECT_EQ(("Lok " + messageText(5) + "x").str(), "Lok EN5 x");
    MessageText grown("LED ");
    grown += "0001";
    grown += ", " + messageText(212);
    EXPECT_EQ(grown.str(), "LED 0001, EN212 ");
}

TEST(MessageText, PackedItComesBackWholeAndAPlainLineStaysAValue) {
    Texts texts;
    const struct {
        const char* name;
        MessageText message;
    } cases[] = {
        {"texts and values", messageText(400) + "Bahnhof.fp3" + messageText(402)},
        {"value with the separators", MessageText("a;b T12; V3;xyz") + messageText(7)},
        {"umlauts", MessageText("Fahrstraße ") + messageText(553)},
        {"empty", MessageText()},
    };
    for (const auto& c : cases) {
        const MessageText back = MessageText::unpack(c.message.pack());
        EXPECT_TRUE(back == c.message) << c.name;
        EXPECT_EQ(back.str(), c.message.str()) << c.name;
    }
    // What pack() did not make is one value, however it looks.
    for (const std::string plain :
         {"T12;", "", "\x1eT", "\x1eV99;ab", "\x1eX1;", "\x1eT99999999999999999999;"})
        EXPECT_EQ(MessageText::unpack(plain).str(), plain) << plain;
}

}  // namespace
