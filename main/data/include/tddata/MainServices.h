#pragma once
// The services of the main window that the data core and the evaluation call
// back: the shared message box, the diagnostic step display, the switch of
// the evaluation menus and the chosen A(8) regulation. The logic reaches them
// only through TMainServices; the program implements it with Qt, tests with
// TFakeMainServices. The helpers below decide everything about the message box
// that does not need a widget, so they are tested without one.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kel {

// Kind of a message box (the Kind argument of MessageDialog); any other value
// gives a plain box without icon and with an empty caption.
enum TMsgKind : uint8_t {
    mkWarning = 0,
    mkError = 1,
    mkInformation = 2,
    mkConfirmation = 3,
};

// Button bits of MessageDialog. Bit 16 (Abort) and higher bits have no effect.
enum TMsgButton : uint16_t {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbRetry = 32,
};

// Modal results: of the message box, and 1/2 of every modal dialog.
enum TModalResult : int {
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class TMsgButtonSet { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class TMsgIcon { None, Warning, Error, Information, Question };

// The button set the box shows for a set of button bits.
TMsgButtonSet messageButtonSet(uint16_t buttons);
TMsgIcon messageIcon(uint8_t kind);
// Text number of the caption (111..114), or 0 for an empty caption.
int messageCaptionNumber(uint8_t kind);
// An answer 1..7 passes unchanged; anything else (a failed box) becomes 2.
int normalisedModalResult(int answer);

// "<step> / <count>", the text of the diagnostic step display.
std::string diagnosticStepText(int step, int count);

// The stored setting A8Norm as a regulation index: 0..4, anything else 2.
int a8NormIndexFromSetting(int value);

class TMainServices {
public:
    virtual ~TMainServices() = default;

    // Shows a modal message box (text UTF-8; kind TMsgKind; buttons TMsgButton
    // bits) and returns its TModalResult.
    virtual int MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons) = 0;
    // In diagnostic mode shows diagnosticStepText at once; otherwise nothing.
    virtual void ShowDiagnosticStep(int step, int count) = 0;
    // Switch the menus "Auswertung" and "Cursor-Grafik" off or on.
    virtual void DisableEvaluationMenus() = 0;
    virtual void EnableEvaluationMenus() = 0;
    // The chosen A(8) regulation, 0..4.
    virtual int A8NormIndex() const = 0;
    // Set once at start-up; also makes the progress window show its counter.
    virtual bool DiagnosticMode() const = 0;
};

// Records every call; MessageDialog answers from `answers` in turn (mrOk once
// they are used up).
class TFakeMainServices : public TMainServices {
public:
    struct Message {
        std::string text;
        uint8_t kind;
        uint16_t buttons;
    };

    int MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons) override;
    void ShowDiagnosticStep(int step, int count) override;
    void DisableEvaluationMenus() override { evaluationMenusEnabled = false; }
    void EnableEvaluationMenus() override { evaluationMenusEnabled = true; }
    int A8NormIndex() const override { return a8NormIndex; }
    bool DiagnosticMode() const override { return diagnosticMode; }

    std::vector<Message> messages;
    std::deque<int> answers;
    std::string statusText; // status panel 2
    bool evaluationMenusEnabled = false;
    int a8NormIndex = 2;
    bool diagnosticMode = false;
};

} // namespace kel
