/*
 * Stores pictures in order of addition and signals after every change.
 */
#include "controls/image_list.h"

namespace controls {

TImageList::TImageList(QObject *parent)
    : QObject(parent)
{}

int TImageList::Add(const QPixmap &image)
{
    m_images.push_back(image);
    // Emitted after the push, so a slot already sees the new picture.
    emit changed();
    return Count() - 1;
}

void TImageList::Clear()
{
    m_images.clear();
    emit changed();
}

QPixmap TImageList::image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<size_t>(index)];
}

} // namespace controls
