#pragma once
// The story screen: one run of the click story. Its state lives in its controls.

#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/picture_view.h"
#include "toolkit/readout_timer.h"

namespace game {

class TForm2 : public toolkit::Form {
    Q_OBJECT
public:
    TForm2();

    // Controls from bottom to top; each carries its name as its objectName.
    toolkit::Label* moji_l2;
    toolkit::PictureView* Image2;
    toolkit::Label* moji_l1;
    toolkit::PictureView* binta;
    toolkit::PictureView* Image1;
    toolkit::Label* Label1;
    toolkit::Label* max_l;
    toolkit::Label* point_l;
    toolkit::Label* Label3;
    toolkit::PictureView* neko1;
    toolkit::Label* get_l;
    toolkit::PictureView* neko2;
    toolkit::PictureView* hana1;
    toolkit::PictureView* rupin1;
    toolkit::PictureView* hana2;
    toolkit::PictureView* rupin2;
    toolkit::PictureView* coin1;
    toolkit::PictureView* coin2;
    toolkit::PictureView* maou1;
    toolkit::PictureView* maou2;
    toolkit::Label* moji_l3;
    toolkit::Label* moji_l4;
    toolkit::PictureView* neko3;
    toolkit::PictureView* brad;
    toolkit::Label* moji_l5;
    toolkit::PictureView* rupin3;
    toolkit::ReadoutTimer Timer1;

    void FormCreate();
    void FormClose();
    void Timer1Timer();
    // What Timer1Timer writes into point_l and max_l.
    static QString PointCaption();
    static QString BestScoreCaption();

    // Adds ten times `tens` to Score and shows the gain with a jump of get_l.
    void AddPoints(int32_t tens);
    // Shakes the window four times; it ends where it started.
    void ShakeWindow();

    void Image1Click();

    // The scenes, in the order the story reaches them.
    void neko1Click();
    void neko2Click();
    void hana1Click();
    void hana2Click();
    void rupin2Click();
    void rupin1Click();
    void coin1Click();
    void coin2Click();
    void maou1Click();
    void maou2Click();
    void moji_l3Click();
    void moji_l4Click();
    void bintaClick();
    void neko3Click();
    void rupin3Click();
    void bradClick();

    // The ending.
    void moji_l5Click();

private:
    void createControls();
    void connectHandlers();
    void coinClick(int32_t tens, toolkit::PictureView* demonKing);
};

extern TForm2* Form2;

}  // namespace game
