/*
 * Runs a command once per user action on a button. toggled(), from a click or from setChecked,
 * runs it when a checkable button turns on, or turns off outside an exclusive group. clicked()
 * runs it only when the click left the checked state unchanged, as on a plain button or on a
 * checked radio button clicked again.
 */
#include "tdwidgets/ButtonCommand.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <memory>
#include <optional>
#include <utility>

namespace kel {

namespace {

// A QButtonGroup's own exclusive flag takes precedence over the button's autoExclusive setting.
bool InExclusiveGroup(const QAbstractButton& button)
{
    if (const QButtonGroup* group = button.group())
        return group->exclusive();
    return button.autoExclusive();
}

} // namespace

void BindButtonCommand(QAbstractButton* button, QObject* context, std::function<void()> command)
{
    if (button == nullptr)
        return;
    auto run = std::make_shared<std::function<void()>>(std::move(command));
    // Every click starts with pressed(); its state then tells whether the
    // click changed it (and toggled() has run the command already).
    auto stateAtPress = std::make_shared<std::optional<bool>>();
    QObject::connect(button, &QAbstractButton::pressed, context,
                     [button, stateAtPress] { *stateAtPress = button->isChecked(); });
    QObject::connect(button, &QAbstractButton::toggled, context, [button, run](bool down) {
        if ((down || !InExclusiveGroup(*button)) && *run)
            (*run)();
    });
    QObject::connect(button, &QAbstractButton::clicked, context, [button, run, stateAtPress] {
        const std::optional<bool> before = std::exchange(*stateAtPress, std::nullopt);
        // If no press was recorded, a checkable button counts as changed, which leaves the run to
        // toggled().
        const bool changed = button->isCheckable() && (!before || *before != button->isChecked());
        if (!changed && *run)
            (*run)();
    });
}

} // namespace kel
