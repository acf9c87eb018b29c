/*
 * Maps message-dialog button bits and message kinds to the dialog's button sets, icons and caption
 * text numbers, and keeps modal answers and a setting index inside their ranges. TFakeMainServices
 * records every dialog call and replays queued answers in order. It also shows the diagnostic step
 * text only when diagnostic mode is on.
 */
#include "tddata/MainServices.h"

namespace kel {

TMsgButtonSet messageButtonSet(uint16_t buttons)
{
    const bool yes = buttons & mbYes, no = buttons & mbNo, ok = buttons & mbOK,
               cancel = buttons & mbCancel, retry = buttons & mbRetry;
    // Yes without No falls back to the OK sets, so Yes with Cancel gives OkCancel. Retry counts
    // only together with Cancel and without Yes or OK.
    if (yes) {
        if (no)
            return cancel ? TMsgButtonSet::YesNoCancel : TMsgButtonSet::YesNo;
        return cancel ? TMsgButtonSet::OkCancel : TMsgButtonSet::Ok;
    }
    if (ok)
        return cancel ? TMsgButtonSet::OkCancel : TMsgButtonSet::Ok;
    if (cancel)
        return retry ? TMsgButtonSet::RetryCancel : TMsgButtonSet::Ok;
    return TMsgButtonSet::Ok;
}

TMsgIcon messageIcon(uint8_t kind)
{
    switch (kind) {
    case mkWarning:
        return TMsgIcon::Warning;
    case mkError:
        return TMsgIcon::Error;
    case mkInformation:
        return TMsgIcon::Information;
    case mkConfirmation:
        return TMsgIcon::Question;
    default:
        return TMsgIcon::None;
    }
}

int messageCaptionNumber(uint8_t kind)
{
    // Kinds up to mkConfirmation map to consecutive text numbers from 111, so kind 2 gives 113.
    // Any higher kind gives 0.
    return kind <= mkConfirmation ? 111 + kind : 0;
}

int normalisedModalResult(int answer)
{
    // Any answer outside mrOk..mrNo, such as a closed window, is reported as mrCancel.
    return answer >= mrOk && answer <= mrNo ? answer : mrCancel;
}

std::string diagnosticStepText(int step, int count)
{
    return std::to_string(step) + " / " + std::to_string(count);
}

int a8NormIndexFromSetting(int value)
{
    // Values outside 0..4 fall back to index 2.
    return value >= 0 && value <= 4 ? value : 2;
}

int TFakeMainServices::MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons)
{
    messages.push_back({text, kind, buttons});
    // Every call is recorded first. The answers queue is consumed front to back, and once it is
    // empty each dialog answers mrOk.
    if (answers.empty())
        return mrOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void TFakeMainServices::ShowDiagnosticStep(int step, int count)
{
    if (diagnosticMode)
        statusText = diagnosticStepText(step, count);
}

} // namespace kel
