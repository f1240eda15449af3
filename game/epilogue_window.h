#pragma once
// The epilogue screen that the secret start opens.

#include "toolkit/form.h"

namespace game {

class TForm3 : public toolkit::Form {
    Q_OBJECT
public:
    TForm3();

    void FormCreate();
    void FormClose();
};

extern TForm3* Form3;

}  // namespace game
