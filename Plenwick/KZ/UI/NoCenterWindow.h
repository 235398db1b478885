// A window that stays where it is put: a request to centre it does nothing.
#pragma once

#include <QWidget>

class NoCenterWindow : public QWidget {
    Q_OBJECT

public:
    explicit NoCenterWindow(QWidget* parent = nullptr);

    void center() { }
};
