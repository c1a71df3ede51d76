// The loops of the editor's dialogs and the helpers of their number fields.
#include "timetable_editor/dialog_loop.h"

#include "common/views.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

std::function<void(int window)> dialogWaitingHook;

namespace {

DialogEvent answer(int event, int okButton, int cancelButton, int& gadget) {
    if (event == plat::EventCloseWindow) return DialogEvent::Cancel;
    // Esc cancels a dialog as its close box does.
    if (event == plat::EventKey && plat::eventType() == plat::WmKeyDown &&
        plat::eventwParam() == plat::VkEscape)
        return DialogEvent::Cancel;
    if (event != plat::EventGadget) return DialogEvent::None;
    gadget = plat::eventGadget();
    if (gadget == okButton) return DialogEvent::Ok;
    if (gadget == cancelButton) return DialogEvent::Cancel;
    return DialogEvent::Gadget;
}

// The next event `wanted` accepts; None after a while without one, so that the caller can see
// its window gone. The test's hook runs first when nothing it wants is waiting.
int nextEvent(int window, const std::function<bool(const plat::Event&)>& wanted) {
    int event = plat::waitWindowEventFor(wanted, 0);
    if (event != plat::EventNone) return event;
    if (dialogWaitingHook) {
        dialogWaitingHook(window);
        event = plat::waitWindowEventFor(wanted, 0);
        if (event != plat::EventNone) return event;
    }
    return plat::waitWindowEventFor(wanted, 50);
}

}  // namespace

DialogEvent waitDialogEvent(int window, int okButton, int cancelButton, int& gadget, bool anyCloseBox) {
    gadget = -1;
    const int event = nextEvent(window, [window, anyCloseBox](const plat::Event& e) {
        return e.window == window || (anyCloseBox && e.kind == plat::EventCloseWindow);
    });
    if (event == plat::EventNone) return plat::windowExists(window) ? DialogEvent::None : DialogEvent::Cancel;
    return answer(event, okButton, cancelButton, gadget);
}

DialogEvent handleDialogEvent(int window, int okButton, int cancelButton, int& gadget) {
    // The dialog's own event, handled by the caller since the last call, may have moved what the
    // main window shows (the search goes to an action). As in the main loop, the views follow once
    // the events in hand are handled: a key still queued for a field is not yet in its data.
    static bool handledOwn = false;
    if (handledOwn && plat::pendingEvents() == 0) {
        views::refreshViews();
        handledOwn = false;
    }
    gadget = -1;
    if (fahrplanEnded) return DialogEvent::Cancel;
    const int event = nextEvent(window, [](const plat::Event&) { return true; });
    if (event == plat::EventNone) return plat::windowExists(window) ? DialogEvent::None : DialogEvent::Cancel;
    if (plat::eventWindow() != window) {
        fahrplanHandleEvent(event);
        return fahrplanEnded ? DialogEvent::Cancel : DialogEvent::None;
    }
    handledOwn = true;
    return answer(event, okButton, cancelButton, gadget);
}

int fieldNumber(int gadget) {
    const std::string t = plat::trimBlanks(plat::gadgetText(gadget));
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return editorNumber(t);
}

void refuseField(int gadget, const std::string& reason, bool keep) {
    plat::messageRequester(fahrplanText(189), fahrplanText(190) + reason + "    ",
                           plat::MbOk | plat::MbIconInfo);
    if (!keep) plat::setGadgetText(gadget, "");
    plat::setActiveGadget(gadget);
}

std::string outsideRange(int text, const std::string& value, int highest) {
    return fahrplanText(text) + value + fahrplanText(180) + "\n" + fahrplanText(181) +
           std::to_string(highest) + "  )";
}
