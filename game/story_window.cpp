#include "game/story_window.h"

#include "game/main_window.h"
#include "toolkit/fonts.h"

namespace game {

TForm2* Form2 = nullptr;

TForm2::TForm2()
{
    Form2 = this;
    setWindowTitle(QStringLiteral("ものがたり"));
    setClientSize(479, 322);
    move(206, 118);
    setBackgroundColor(Qt::white);
    setFont(toolkit::pixelFont(toolkit::kPGothicFace, 12));
    connect(this, &toolkit::Form::closing, this, &TForm2::FormClose);
    FormCreate();
}

void TForm2::FormCreate()
{
    setOuterWidth(Form1->outerWidth());
    setOuterHeight(Form1->outerHeight());
    setOuterLeft(Form1->outerLeft());
    setOuterTop(Form1->outerTop());
}

void TForm2::FormClose()
{
    Form1->close();
}

}  // namespace game
