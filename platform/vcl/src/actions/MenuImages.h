#pragma once
// Where menus and action lists meet the image lists: kept in one place so that the menu code
// needs no more of the graphics classes than a pointer.

#include "vcl/Classes.h"

class TCustomImageList;

// The image list as the component it is (for free notification).
TComponent* ImageListComponent(TCustomImageList* AImages);
// Image AIndex of AImages as a 32-bit premultiplied top-down bitmap for a system menu item shown
// at ADpi, of the list's size at that DPI; nullptr when there is no such image. The caller
// deletes the bitmap.
HBITMAP MenuItemImage(TCustomImageList* AImages, int AIndex, UINT ADpi);
// Publishes TMenu's Images.
void RegisterMenuImagesProperty();
