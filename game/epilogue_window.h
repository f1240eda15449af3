#pragma once
// The epilogue screen that the secret start opens: a night scene with a winking cat and a
// caption that cycles on every press.

#include <QTimer>

#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/picture_view.h"

namespace game {

class TForm3 : public toolkit::Form {
    Q_OBJECT
public:
    TForm3();

    // Controls, from bottom to top.
    toolkit::PictureView* Image1;
    toolkit::PictureView* pic2;
    toolkit::Label* l1;
    QTimer Timer1;

    void FormCreate();
    void FormClose();
    void Timer1Timer();
    void l1MouseDown();

private:
    void createControls();
};

extern TForm3* Form3;

}  // namespace game
