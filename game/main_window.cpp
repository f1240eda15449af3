#include "game/main_window.h"

#include <QCoreApplication>
#include <QPushButton>

#include "game/game_random.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "game/roll_state.h"
#include "toolkit/bitmap_canvas.h"
#include "toolkit/bitmap_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/fonts.h"

namespace game {

TForm1* Form1 = nullptr;

namespace {

toolkit::PictureView* makeView(QWidget* parent, int left, int top, int width, int height) {
    auto* view = new toolkit::PictureView(parent);
    view->setGeometry(left, top, width, height);
    view->hide();
    return view;
}

toolkit::BitmapButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                                  const QString& glyph) {
    auto* button = new toolkit::BitmapButton(parent);
    button->setText(caption);
    button->setGeometry(left, top, width, height);
    button->setFont(toolkit::pixelFont(toolkit::kPGothicFace, 15, true));
    button->setGlyph(toolkit::embeddedBitmap(glyph));
    return button;
}

// The area every drawing on the work bitmaps stays in, outline and fill black.
void paintBlack(toolkit::PictureView* view) {
    toolkit::BitmapCanvas canvas = view->canvas();
    canvas.setPenColor(Qt::black);
    canvas.setBrushColor(Qt::black);
    canvas.rectangle(toolkit::rectFromEdges(0, 0, 240, 320));
}

}  // namespace

TForm1::TForm1() : Timer3([this] { return l1->caption() != Timer3Caption(); }) {
    Form1 = this;
    setClientSize(482, 326);
    move(252, 119);
    setBackgroundColor(Qt::white);
    setFont(toolkit::pixelFont(toolkit::kPMinchoFace, 12));
    createControls();
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::createControls() {
    cg1 = makeView(this, 0, 4, 240, 320);
    cg1->setStretch(true);
    roll1 = makeView(this, 240, 4, 240, 320);
    roll1->setStretch(true);
    bak_cg = makeView(this, 492, 108, 37, 37);
    bak_roll = makeView(this, 568, 4, 37, 41);
    load_b = makeView(this, 492, 89, 256, 16);
    load_b->setAutoSize(true);
    load_b->setPicture(toolkit::embeddedBitmap(QStringLiteral(":/main/dither_tiles.bmp")));
    bpat = makeView(this, 564, 64, 33, 21);
    mem2 = makeView(this, 528, 48, 37, 37);
    mem2->setAutoSize(true);
    mem1 = makeView(this, 492, 48, 37, 37);
    mem1->setAutoSize(true);
    bak_cg2 = makeView(this, 528, 4, 37, 41);

    l1 = new toolkit::Label(this);
    l1->setGeometry(20, 340, 31, 13);
    l1->setTextFont(toolkit::pixelFont(toolkit::kPMinchoFace, 13));
    l1->setAutoSize(true);
    l1->setCaption(QStringLiteral("edit_x"));

    BitBtn1 = new toolkit::BitmapButton(this);
    BitBtn1->setText(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(248, 328, 85, 41);
    start_b = makeButton(this, QStringLiteral("すたあと"), 186, 120, 110, 37, QStringLiteral(":/main/start.bmp"));
    mid_p = new toolkit::MediaPlayer(this);
    mid_p->setGeometry(1, 296, 29, 29);
    mid_p->hide();
    start_b2 = makeButton(this, QStringLiteral("ひみつすたあと"), 162, 252, 157, 37,
                          QStringLiteral(":/main/secret_start.bmp"));
    start_b2->hide();
    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setGeometry(484, 4, 33, 37);
    start_b3 = makeButton(this, QStringLiteral("つくった人"), 162, 188, 157, 37, QStringLiteral(":/main/credits.bmp"));
    clear_b = makeButton(this, QStringLiteral("おわり"), 148, 296, 92, 29, QStringLiteral(":/main/finish.bmp"));
    clear_b->hide();

    QWidget::setTabOrder(BitBtn1, start_b);
    QWidget::setTabOrder(start_b, mid_p);
    QWidget::setTabOrder(mid_p, start_b2);
    QWidget::setTabOrder(start_b2, Button1);
    QWidget::setTabOrder(Button1, start_b3);
    QWidget::setTabOrder(start_b3, clear_b);
    letKeyboardReachResetButtonOnlyWhenSeen();

    // Qt's default coarse timers may fire a twentieth of the interval off and snap to whole seconds.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(60);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer2.setInterval(15000);
    Timer3.setInterval(50);
    Timer3.start();
}

// Tab and Space must never zero the records through a button the player cannot see; the mouse
// reaches it once the window has been widened, and so does the keyboard then.
void TForm1::letKeyboardReachResetButtonOnlyWhenSeen() {
    const bool seen = rect().contains(Button1->geometry());
    Button1->setFocusPolicy(seen ? Qt::StrongFocus : Qt::NoFocus);
    if (!seen && Button1->hasFocus()) focusNextChild();
}

void TForm1::paintEvent(QPaintEvent* event) {
    toolkit::Form::paintEvent(event);
    // The sound starts in the loop's next turn, once this first paint is out: SDL's audio and
    // its sound-server connection cost the window's appearance nothing. A cue before then
    // builds the mixer itself.
    if (soundStartQueued_) return;
    soundStartQueued_ = true;
    QMetaObject::invokeMethod(this, &TForm1::startSound, Qt::QueuedConnection);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    toolkit::Form::resizeEvent(event);
    letKeyboardReachResetButtonOnlyWhenSeen();
}

void TForm1::connectHandlers() {
    connect(this, &toolkit::Form::closing, this, &TForm1::FormClose);
    connect(start_b, &QPushButton::clicked, this, &TForm1::start_bClick);
    connect(start_b2, &QPushButton::clicked, this, &TForm1::start_b2Click);
    connect(start_b3, &QPushButton::clicked, this, &TForm1::start_b3Click);
    connect(clear_b, &QPushButton::clicked, this, &TForm1::clear_bClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(&Timer3, &toolkit::ReadoutTimer::timeout, this, &TForm1::Timer3Timer);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

void TForm1::FormCreate() {
    SecretUnlocked = 0;
    Score = 0;
    try {
        LoadGameData();
    } catch (const GameDataError& error) {
        toolkit::showErrorBox(nullptr, QString::fromStdString(error.what()));
        return;
    }
    if (SecretUnlocked != 0) start_b2->show();
    CountOneMore(PlayCount);
    Randomize();
    loadWorkPictures();
    RollLine = -1;
    RollStep = -1;
    PictureIndex = 0;
}

void TForm1::loadWorkPictures() {
    try {
        // The blank is read once for the six views that start from it; each paints its own copy.
        const QImage blank = toolkit::loadBitmapFile(QtPath(CgFilePath("pic_bak.bmp")));
        bak_cg->setPicture(blank);
        bak_cg2->loadFromFile(QtPath(CgFilePath("pic0.bmp")));
        bak_roll->setPicture(blank);
        cg1->setPicture(blank);
        paintBlack(cg1);
        roll1->setPicture(blank);
        paintBlack(roll1);
        paintBlack(bak_roll);
        mem1->setPicture(blank);
        mem2->setPicture(blank);
    } catch (const toolkit::PictureLoadError&) {
        // The first picture that fails ends the loading silently.
    }
}

void TForm1::LoadGameData() {
    const GameFolders& folders = TheGameFolders();
    game::LoadGameData(DatFolder(), folders.records,
                       folders.playersOwnRecords ? MissingRecords::ReadAsZeros : MissingRecords::Fail);
    recordsLoaded_ = true;
}

void TForm1::SaveGameData() {
    const GameFolders& folders = TheGameFolders();
    if (folders.playersOwnRecords) MakeRecordsFolder(folders.records);
    game::SaveGameData(folders.records);
}

void TForm1::FormClose() {
    ApplyBestScoreRule();
    // Records that could not be read are not replaced by zeros.
    if (recordsLoaded_) {
        try {
            SaveGameData();
        } catch (const GameDataError& error) {
            // A window that can never be closed is worse than a lost save: report it and end.
            toolkit::showErrorBox(nullptr, QString::fromStdString(error.what()));
        }
    }
    QCoreApplication::quit();
}

void TForm1::FormDestroy() { releaseEffects(); }

void TForm1::Button1Click() { ResetStoredRecords(); }

void TForm1::Timer3Timer() { l1->setCaption(Timer3Caption()); }

QString TForm1::Timer3Caption() const { return QString::number(RollStep); }

}  // namespace game
