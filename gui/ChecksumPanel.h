// The checksum panel of developer mode: the Recalculate Checksum button, the
// image's two checksums (with and without its header) and the identification
// snippet of the fields as shown. Its controls are placed in the window's
// client area below the header fields, as the design draws them; outside
// developer mode they are hidden.
#ifndef CHECKSUMPANEL_H
#define CHECKSUMPANEL_H

#include <QObject>

class HeaderSession;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStyle;
class QWidget;

class ChecksumPanel : public QObject
{
    Q_OBJECT

public:
    // The controls are made in client, the frame drawn with style; the
    // checksums are the session's image's.
    ChecksumPanel(QWidget *client, QStyle *style, HeaderSession &session, QObject *parent = nullptr);

    // Hides every control (outside developer mode).
    void hide();
    // Every control on, for an image just shown.
    void enable();
    // Disabled and empty, for no image.
    void clear();
    // Shows the checksums of the image in memory and the snippet of the fields
    // as shown. Pending window events run between the steps; an image closed
    // meanwhile ends the recalculation.
    void recalculate();

    QPushButton *cmdChecksum = nullptr;
    QGroupBox *fraIdentify = nullptr;
    QLabel *lblIdentify1 = nullptr;
    QLineEdit *txtIdentify1 = nullptr;
    QLabel *lblIdentify2 = nullptr;
    QLineEdit *txtIdentify2 = nullptr;
    QPlainTextEdit *txtHeader = nullptr;

private:
    HeaderSession &m_session;
};

#endif
