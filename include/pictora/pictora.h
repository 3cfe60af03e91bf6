// Everything a program needs to embed the Pictora control: the control
// (TPictora), the picture object without a widget (TPictoraImage), the
// effects as values (TEffect, ApplyEffect), the JPEG bitmap (TJPEGBitmap, EJPEGError and the registration of
// its file extensions), the picture, bitmap and canvas classes, the streams and
// the exceptions. Every name is in namespace pictora.
#pragma once

#include "control/Pictora.h"
#include "control/PictoraEffect.h"
#include "control/PictoraImage.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGError.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
