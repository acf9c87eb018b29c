#include "tdwidgets/MessageBox.h"

#include "tddata/MainServices.h"
#include "tdwidgets/ProgressForm.h"

#include <QApplication>
#include <QPointer>

#include <vector>

namespace kel {

namespace {

QMessageBox::StandardButtons standardButtons(TMsgButtonSet set)
{
    switch (set) {
    case TMsgButtonSet::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TMsgButtonSet::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtonSet::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMsgButtonSet::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case TMsgButtonSet::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The progress window stays on top and is modal while a step runs, so a box
// asked for during the step would open under it, unseen. It steps aside
// while the box is up.
std::vector<QPointer<TProgressForm>> setProgressAside()
{
    std::vector<QPointer<TProgressForm>> aside;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressForm*>(w); progress != nullptr && progress->isVisible()) {
            progress->HideProgress();
            aside.emplace_back(progress);
        }
    return aside;
}

} // namespace

int modalResultOfButton(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Cancel:
        return mrCancel;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Ignore:
        return mrIgnore;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

int showMessageDialog(QWidget* owner, const TLangTable& texts, const std::string& text, uint8_t kind,
                      uint16_t buttons, const TMessageBoxAsk& ask)
{
    const int caption = messageCaptionNumber(kind);
    QMessageBox box(boxIcon(messageIcon(kind)),
                    caption != 0 ? QString::fromStdString(texts.text(caption)) : QString(),
                    QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    standardButtons(messageButtonSet(buttons)), owner);
    box.setTextFormat(Qt::PlainText); // a file name is never markup
    box.setWindowModality(Qt::ApplicationModal);
    const std::vector<QPointer<TProgressForm>> aside = setProgressAside();
    const int answer = ask ? ask(box) : box.exec();
    // An error ends the step that reports it: its progress window stays
    // closed, so that nothing is left to block the menus. After any other
    // box the step goes on and shows its progress again.
    if (kind != mkError)
        for (const QPointer<TProgressForm>& progress : aside)
            if (progress != nullptr)
                progress->show();
    return normalisedModalResult(modalResultOfButton(answer));
}

} // namespace kel
