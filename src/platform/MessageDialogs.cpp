#include "platform/MessageDialogs.h"

#include "platform/AnsiText.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {
MessageResponder& responder()
{
    static MessageResponder r;
    return r;
}

struct ButtonMap {
    MessageButton own;
    QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok},       {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort},
    {mbRetry, QMessageBox::Retry}, {mbIgnore, QMessageBox::Ignore}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},       {mbNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll},
};

MessageButton firstButton(MessageButtons buttons)
{
    for (const auto& b : kButtons)
        if (buttons & b.own) return b.own;
    return mbOK;
}
} // namespace

void SetMessageResponder(MessageResponder r) { responder() = std::move(r); }

MessageButton ShowMessageDialog(MessageKind kind, const std::string& text, MessageButtons buttons)
{
    if (responder()) return responder()(kind, text, buttons);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return firstButton(buttons);
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    QString caption = QStringLiteral("Information");
    switch (kind) {
    case MessageKind::Error: icon = QMessageBox::Critical; caption = QStringLiteral("Error"); break;
    case MessageKind::Warning: icon = QMessageBox::Warning; caption = QStringLiteral("Warning"); break;
    case MessageKind::Confirmation: icon = QMessageBox::Question; caption = QStringLiteral("Confirm"); break;
    case MessageKind::Information: break;
    }
    QMessageBox box(icon, caption, AnsiToQString(text));
    QMessageBox::StandardButtons qtButtons;
    for (const auto& b : kButtons)
        if (buttons & b.own) qtButtons |= b.qt;
    if (!qtButtons) qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    const int pressed = box.exec();
    for (const auto& b : kButtons)
        if ((buttons & b.own) && pressed == b.qt) return b.own;
    // Closing the dialog answers like its cancelling button.
    if (buttons & mbCancel) return mbCancel;
    if (buttons & mbAbort) return mbAbort;
    if (buttons & mbNo) return mbNo;
    return firstButton(buttons);
}
