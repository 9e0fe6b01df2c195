#pragma once

#include <QObject>
#include <QPixmap>

#include <vector>

namespace controls {

// A numbered set of pictures of one size (the original platform's image
// list), from which tool-bar buttons take their glyph by index.
class TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject *parent = nullptr);

    [[nodiscard]] int Count() const { return static_cast<int>(m_images.size()); }
    // The index of the added picture.
    int Add(const QPixmap &image);
    void Clear();
    // An empty pixmap outside 0..Count-1.
    [[nodiscard]] QPixmap image(int index) const;

signals:
    void changed();

private:
    std::vector<QPixmap> m_images;
};

} // namespace controls
