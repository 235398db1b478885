// A window that stays where it is put: a request to centre it does nothing.
#pragma once

#include <QMainWindow>

class NoCenterWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit NoCenterWindow(QWidget* parent = nullptr);

    void center() { }
};
