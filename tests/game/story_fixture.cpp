/*
 * Drives the program's three windows with mouse events and keeps dat/ in a known state around each
 * test. SetUp leaves roll.dat alone in the folder; launch then writes my.dat, builds the windows
 * and clicks the start button, so the click and lookup helpers work only after it. What form1
 * signals as cues collects in effects and music, and storedRecords reads my.dat back for
 * comparison. SeedToDraw stands apart and fixes the random awards before the clicks that draw
 * them.
 */
#include "story_fixture.h"

#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "game/game_random.h"
#include "game/program_folder.h"
#include "tests/support/modal_answer.h"

namespace storytest {
namespace {

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

void StoryFixture::SetUp() {
    testing_support::resetModalAnswers();
    std::filesystem::remove_all(game::DatFolder());
    std::filesystem::create_directories(game::DatFolder());
    writeFile(game::DatFilePath("roll.dat"), "roll\r\nend\r\n");
}

// The windows go in reverse order of their making, and dat/ only after them, since closing the
// main window stores the records there.
void StoryFixture::TearDown() {
    form3.reset();
    form2.reset();
    form1.reset();
    std::filesystem::remove_all(game::DatFolder());
}

void StoryFixture::launch(StoredRecords stored) {
    writeFile(game::DatFilePath("my.dat"), std::to_string(stored.best) + "\r\n" + std::to_string(stored.plays) +
                                               "\r\n" + std::to_string(stored.finished) + "\r\n");
    form1 = std::make_unique<game::TForm1>();
    QObject::connect(form1.get(), &game::TForm1::effectCued, [this](const QString& name) { effects << name; });
    QObject::connect(form1.get(), &game::TForm1::musicCued, [this](const QString& name) { music << name; });
    form2 = std::make_unique<game::TForm2>();
    form3 = std::make_unique<game::TForm3>();
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, Qt::NoModifier, form1->start_b->geometry().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2.get()));
    // Drops the sounds of the start itself, so effects begins with the first story click. music is
    // kept, and RunTest counts on that.
    effects.clear();
}

QWidget* StoryFixture::control(const char* name) const {
    auto* found = form2->findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

toolkit::Label* StoryFixture::label(const char* name) const { return qobject_cast<toolkit::Label*>(control(name)); }

void StoryFixture::click(const char* name) {
    QWidget* target = control(name);
    ASSERT_TRUE(target->isVisible()) << name << " is hidden";
    const QPoint centre = target->geometry().center();
    // childAt finds what a player would hit at that point. The comparison works in form2's
    // coordinates, so it suits controls that lie directly on the form.
    ASSERT_EQ(form2->childAt(centre), target) << name << " is covered at its centre";
    clickAt(centre);
}

void StoryFixture::clickAll(const Path& names) {
    for (const char* name : names) {
        click(name);
        // A fatal failure inside click leaves only click, so the loop has to stop by itself.
        if (HasFatalFailure()) return;
    }
}

void StoryFixture::clickAt(QPoint place) {
    QTest::mouseClick(form2->windowHandle(), Qt::LeftButton, Qt::NoModifier, place);
}

void StoryFixture::queueClickAt(QPoint place) {
    const QPointF local(place);
    const QPointF global(form2->mapToGlobal(place));
    QCoreApplication::postEvent(form2->windowHandle(), new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The buttons argument is the state after the event, hence none on release. The queue takes
    // ownership of both events.
    QCoreApplication::postEvent(form2->windowHandle(), new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

StoredRecords StoryFixture::storedRecords() const {
    std::ifstream in(game::DatFilePath("my.dat"));
    // The zero defaults stay when the file cannot be opened.
    StoredRecords records;
    in >> records.best >> records.plays >> records.finished;
    return records;
}

// Tries seeds from 0 upwards until one gives the wanted draws; two draws take about 400 tries on
// average, and an empty list is content with seed 0. A value that Random(20) cannot return would
// keep the loop running forever.
void SeedToDraw(const std::vector<int>& draws) {
    for (uint32_t seed = 0;; ++seed) {
        game::RandSeed(seed);
        bool matches = true;
        for (int draw : draws) matches = matches && game::Random(20) == draw;
        if (matches) {
            // The trial has used up the draws, so the generator is set back to the start of the
            // sequence.
            game::RandSeed(seed);
            return;
        }
    }
}

}  // namespace storytest
