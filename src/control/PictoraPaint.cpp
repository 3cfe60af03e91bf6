// TPictora::Paint: design-time outline, the picture fitted into its
// destination rectangle (plain or with one colour shown in the button face),
// and the border frame drawn last.
#include "control/FitGeometry.h"
#include "control/Pictora.h"

namespace pictora {

static_assert(int(pictora::fsNormal) == int(TPictora::ssNormal) && int(pictora::fsScale) == int(TPictora::ssScale) &&
                  int(pictora::fsStretchXY) == int(TPictora::ssStretchXY) &&
                  int(pictora::fsStretchX) == int(TPictora::ssStretchX) &&
                  int(pictora::fsStretchY) == int(TPictora::ssStretchY),
              "fit styles follow the scale styles");

void TPictora::Paint()
{
    TCanvas* ControlCanvas = Canvas();

    if (ComponentState() & csDesigning) {
        ControlCanvas->Pen()->SetStyle(FBorder ? psSolid : psDash);
        ControlCanvas->Brush()->SetStyle(bsClear);
        ControlCanvas->Rectangle(0, 0, Width(), Height());
    }

    const int PictureWidth = Picture()->Width();
    const int PictureHeight = Picture()->Height();
    if (PictureWidth != 0 && PictureHeight != 0) {
        pictora::TFitInput Fit;
        Fit.ControlWidth = Width();
        Fit.ControlHeight = Height();
        Fit.PictureWidth = PictureWidth;
        Fit.PictureHeight = PictureHeight;
        Fit.Style = pictora::TFitStyle(FScaleStyle);
        Fit.OverSize = FOverSize;
        Fit.Center = FCenter;
        Fit.Border = FBorder;
        const TRect Dest = pictora::FitRect(Fit);

        // A rectangle without area draws nothing (a tiny control with a
        // border gives negative sizes: nothing is drawn then either).
        if (Dest.Width() > 0 && Dest.Height() > 0) {
            if (!FTransparent) {
                if (!DrawOverCheckerboard(Dest) && !(FSmoothScaling && DrawSmooth(Dest)))
                    ControlCanvas->StretchDraw(Dest, Picture()->Graphic());
            } else {
                // Scale once into a scratch bitmap of the final size, then copy
                // it one to one, showing the key colour in the button face.
                TBitmap Scratch;
                const TRect Source = Rect(0, 0, Dest.Width(), Dest.Height());
                Scratch.SetWidth(Source.Width());
                Scratch.SetHeight(Source.Height());
                Scratch.Canvas()->StretchDraw(Source, Picture()->Graphic());
                ControlCanvas->Brush()->SetColor(clBtnFace);
                const TColor Key = Scratch.Canvas()->Pixels(0, Scratch.Height() - 1);
                ControlCanvas->BrushCopy(Dest, &Scratch, Source, Key);
            }
        }
    }

    if (FBorder) {
        ControlCanvas->Pen()->SetStyle(psSolid);
        ControlCanvas->Brush()->SetColor(clBlack);
        ControlCanvas->FrameRect(Rect(0, 0, Width(), Height()));
    }
}

}  // namespace pictora
