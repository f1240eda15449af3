#pragma once
// The story screen: one run of the click story.

#include <QTimer>

#include "toolkit/form.h"

namespace game {

class TForm2 : public toolkit::Form {
    Q_OBJECT
public:
    TForm2();

    void FormCreate();
    void FormClose();
};

extern TForm2* Form2;

}  // namespace game
