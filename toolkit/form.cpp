#include "toolkit/form.h"

#include <QCloseEvent>
#include <QPalette>

#include "toolkit/application_title.h"

namespace toolkit {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setWindowTitle(applicationTitle());
}

void Form::setClientSize(int width, int height)
{
    resize(width, height);
}

void Form::setBackgroundColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void Form::setOuterLeft(int left)
{
    move(left, outerTop());
}

void Form::setOuterTop(int top)
{
    move(outerLeft(), top);
}

void Form::setOuterWidth(int width)
{
    resize(width - (outerWidth() - this->width()), height());
}

void Form::setOuterHeight(int height)
{
    resize(width(), height - (outerHeight() - this->height()));
}

void Form::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

}  // namespace toolkit
