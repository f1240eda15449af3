// The peer of the game's whole-process figures: a Qt Widgets program with one empty window
// of the title screen's client size.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(482, 326);
    window.show();
    return application.exec();
}
