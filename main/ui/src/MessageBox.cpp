#include "tdwidgets/MessageBox.h"

#include "tddata/MainServices.h"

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
    const int answer = ask ? ask(box) : box.exec();
    return normalisedModalResult(modalResultOfButton(answer));
}

} // namespace kel
