// The main window's frames and drop-down lists as its design draws them, on top
// of whatever style the system gives the program.
#ifndef MAINWINDOWSTYLE_H
#define MAINWINDOWSTYLE_H

#include <QProxyStyle>

class MainWindowStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // On top of the style the program runs with.
    MainWindowStyle();

    // A frame is an etched rectangle whose top line runs through the middle of
    // its caption; its contents start below the caption, inside the line.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;

    // A drop-down list opens as a list of at most its visible rows that scrolls,
    // never as a menu as tall as the screen.
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

#endif
