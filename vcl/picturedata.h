// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as the class library reads them from a layout's binary data (Picture.Data): a BMP, PNG or icon
// file, or the pixels the build decoded from one already, which are taken as they are. Qt Gui only, so that
// the build step that decodes them needs no more (resources/buildlayout.cpp).
#pragma once

#include <QByteArray>
#include <QImage>

// The picture the data holds; a null image where it holds none this program reads. Each file format is
// read by its own reader, told by its first bytes: left to find one, Qt loads every image plugin it has.
QImage ReadPictureImage(const QByteArray& data);

// The pixels of a picture as data that ReadPictureImage takes without decoding anything: "TPIX", then its
// width, height, QImage format, bytes a line and number of colours, each 4 bytes little-endian, its colour
// table (4 bytes each), and its lines.
QByteArray DecodedPictureData(const QImage& image);

// Whether the data holds decoded pixels.
bool IsDecodedPicture(const QByteArray& data);
