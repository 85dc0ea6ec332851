// The title editor: a text box for the title and an on-screen keyboard of the
// 63 half-width katakana of the title's character set.
#ifndef FRMJAPANESEIME_H
#define FRMJAPANESEIME_H

#include "RomHeader.h"

#include <QDialog>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;

class frmJapaneseIme : public QDialog
{
    Q_OBJECT

public:
    static constexpr int KanaCount = 63;
    static constexpr int MaxTitleLength = RomHeader::TitleLength;

    // Loads the dialog with the title the main window shows; the caller runs it
    // modally and, when it is accepted, stores RomTitle() as the new title.
    explicit frmJapaneseIme(const QString &title, QWidget *parent = nullptr);

    // The title as the box holds it: nothing trimmed or padded.
    QString RomTitle() const;

    std::array<QPushButton *, KanaCount> cmdKatakana{};
    QLineEdit *txtRomTitle = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void connectControls();
    void Form_Load(const QString &title);

    void cmdKatakana_Click(int index);
    void txtRomTitle_Change();
    void txtRomTitle_GotFocus();
    void txtRomTitle_LostFocus();
    void cmdOK_Click();
    void cmdCancel_Click();
    void refreshToolTip();

    // Qt drops a box's selection when the focus leaves it; the kana buttons
    // still replace the selection the box had, as long as it stays unfocused.
    bool m_selectionKept = false;
    int m_keptStart = 0;
    int m_keptLength = 0;
};

#endif
