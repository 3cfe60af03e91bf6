// Builds the form that FormCheck.ui describes (a TPictora placed as Qt
// Designer writes it) and checks that every property the form sets arrived.
// Exits 0 when all did; otherwise names each one that did not.
#include "ui_FormCheck.h"

#include <QApplication>
#include <cstdio>

using namespace pictora;

namespace {

int Failures = 0;

void Expect(bool Ok, const char* What)
{
    if (!Ok) {
        std::fprintf(stderr, "form property not applied: %s\n", What);
        ++Failures;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QWidget Form;
    Ui::FormCheck Ui;
    Ui.setupUi(&Form);

    TPictora* Photo = Ui.photo;
    Expect(Photo->Width() == 220 && Photo->Height() == 165, "geometry");
    Expect(Photo->Border(), "Border");
    Expect(Photo->Center(), "Center");
    Expect(Photo->OverSize(), "OverSize");
    Expect(Photo->Quality() == 85, "Quality");
    Expect(Photo->ScaleRatio() == 50, "ScaleRatio");
    Expect(Photo->ScaleStyle() == ssStretchX, "ScaleStyle");
    // Properties the form leaves alone keep the control's defaults.
    Expect(!Photo->Transparent() && Photo->Smoothing() == 0, "defaults");
    return Failures == 0 ? 0 : 1;
}
