#include "game/epilogue_window.h"

#include "game/main_window.h"
#include "toolkit/fonts.h"

namespace game {

TForm3* Form3 = nullptr;

TForm3::TForm3()
{
    Form3 = this;
    setWindowTitle(QStringLiteral("エピローグ"));
    setClientSize(413, 299);
    move(281, 130);
    setBackgroundColor(Qt::black);
    setFont(toolkit::pixelFont(toolkit::kPGothicFace, 12));
    connect(this, &toolkit::Form::closing, this, &TForm3::FormClose);
    FormCreate();
}

void TForm3::FormCreate()
{
    setOuterLeft(Form1->outerLeft());
    setOuterTop(Form1->outerTop());
}

void TForm3::FormClose()
{
    Form1->close();
}

}  // namespace game
