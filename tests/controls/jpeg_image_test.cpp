/*
 * Checks JPEG handling at three levels: the bare encode and decode functions, the image object
 * that holds both the file bytes and the decoded picture, and the data-aware image bound to a blob
 * field. The pictures are computed, so the same size and settings give the same bytes, and tests
 * compare against a fresh sampleJpeg() call. Codec tests damage or extend those bytes directly,
 * while the image tests follow them through load, setting changes and save. The database test goes
 * from a file through an edit and a post to the table and back.
 */
#include "controls/custom_jpeg_image.h"
#include "controls/db_jpeg_image.h"
#include "controls/jpeg_codec.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "tests/support/database_test.h"

#include <QBuffer>
#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// A picture with some structure, so quantisation and compression matter.
QImage samplePicture(int width, int height)
{
    // The first two channels are ramps that stop just short of 255: with a width of 64 the last
    // column gives 63 * 255 / 64 = 251. The third wraps, so x + y = 37 gives 259 % 256 = 3 and
    // makes sharp edges.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 255) / width, (y * 255) / height, ((x + y) * 7) % 256));
    return image;
}

QByteArray sampleJpeg(int width = 64, int height = 48)
{
    JpegEncodeOptions options;
    options.quality = 90;
    return encodeJpeg(samplePicture(width, height), options);
}

JpegDecodeOptions trueColor()
{
    JpegDecodeOptions o;
    o.numOfColors = TNumOfColors::TrueColor;
    return o;
}

// The offset of the first marker code (0xFF, code) after SOI.
qsizetype markerAt(const QByteArray &jpeg, uchar code)
{
    // The search starts at 2 to step over the two SOI bytes, and the bound on i + 1 keeps the
    // second read inside the array. The result points at the 0xFF, so a segment's length field
    // begins two bytes later; -1 means not found.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == code)
            return i;
    return -1;
}

} // namespace

TEST(JpegCodecTest, ProgressFiresAtEachStepOnceAndNeverAtZero)
{
    // The picture is 400 rows high, so there are many rows between two reports. With a step of 25
    // the callback must run exactly four times, ending at 100, in both directions.
    const QByteArray jpeg = sampleJpeg(20, 400);
    std::vector<int> decoded;
    (void)decodeJpeg(
        jpeg, trueColor(), [&](int p) { decoded.push_back(p); }, 25);
    EXPECT_EQ(decoded, (std::vector<int>{25, 50, 75, 100}));

    std::vector<int> encoded;
    (void)encodeJpeg(
        samplePicture(20, 400), {}, [&](int p) { encoded.push_back(p); }, 25);
    EXPECT_EQ(encoded, (std::vector<int>{25, 50, 75, 100}));
}

TEST(JpegCodecTest, EncoderSettingsGiveWhatTheyPromise)
{
    const QImage picture = samplePicture(32, 32);
    JpegEncodeOptions gray;
    gray.grayScale = true;
    const QImage back = decodeJpeg(encodeJpeg(picture, gray), trueColor());
    // The decode asks for true colour, so the gray format can only come from the file having been
    // written with a single component.
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8) << "one component";

    // Both ends of the quality range must give a readable file of the same size, not an empty one.
    for (int quality : {0, 100}) {
        JpegEncodeOptions o;
        o.quality = quality;
        const QByteArray bytes = encodeJpeg(picture, o);
        ASSERT_FALSE(bytes.isEmpty()) << quality;
        EXPECT_EQ(decodeJpeg(bytes, trueColor()).size(), QSize(32, 32)) << quality;
    }
    JpegEncodeOptions progressive;
    progressive.progressive = true;
    EXPECT_GE(markerAt(encodeJpeg(picture, progressive), 0xC2), 0) << "progressive start of frame";
}

TEST(JpegCodecTest, QuantisedDecodeIsIndexedWithTheAskedColourCount)
{
    JpegDecodeOptions o;
    o.numOfColors = TNumOfColors::_16;
    const QImage image = decodeJpeg(sampleJpeg(), o);
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    // The asked count is an upper limit, as a picture may need fewer colours. The lower check
    // rules out a palette that collapsed to a single colour.
    EXPECT_LE(image.colorCount(), 16);
    EXPECT_GT(image.colorCount(), 1);
}

TEST(JpegCodecTest, CommentMarkersDecodeToTheSamePixels)
{
    const QByteArray plain = sampleJpeg();
    QByteArray commented = plain;
    // A whole comment segment: marker FF FE, then the length 00 0E = 14, which counts its own two
    // bytes and the 12 characters of text. The explicit size 2 + 2 + 12 = 16 is needed because the
    // zero byte would otherwise end the string.
    const QByteArray comment("\xFF\xFE\x00\x0Ehello, world", 16);
    // Offset 2 is right after SOI, the first place where a segment may stand. Inserting twice
    // gives two comments in a row.
    commented.insert(2, comment);
    commented.insert(2, comment);
    EXPECT_EQ(decodeJpeg(commented, trueColor()), decodeJpeg(plain, trueColor()));
}

TEST(JpegCodecTest, BadPicturesRaiseTheJpegError)
{
    const QByteArray good = sampleJpeg();
    QByteArray oversized = good;
    const qsizetype sof = markerAt(good, 0xC0);
    // Without this check a missing marker, -1, would make the writes below hit the wrong bytes.
    ASSERT_GE(sof, 0);
    // SOF0: length (2), precision (1), height (2), width (2).
    oversized[sof + 5] = char(0xFF);
    oversized[sof + 6] = char(0xFF);
    oversized[sof + 7] = char(0xFF);
    oversized[sof + 8] = char(0xFF);
    QByteArray badMarker = good;
    // This spoils the second byte of SOI, so the data no longer starts as a JPEG.
    badMarker[1] = char(0x00);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"bad marker", badMarker},
        {"oversized", oversized},
        {"not a picture", QByteArray("hello")},
    };
    for (const auto &c : cases)
        EXPECT_THROW((void)decodeJpeg(c.bytes, trueColor()), JpegError) << c.name;
}

TEST(CustomJpegImageTest, AFailedLoadKeepsThePreviousPicture)
{
    TCustomJPEGImage image;
    image.LoadFromBytes(sampleJpeg());
    const QImage before = image.picture();
    ASSERT_FALSE(before.isNull());
    // The 300 bytes are a valid start that breaks off, so the decoder fails after it has begun.
    // Picture and bytes must both stay those of the last good load.
    EXPECT_THROW(image.LoadFromBytes(sampleJpeg().left(300)), JpegError);
    EXPECT_EQ(image.picture(), before);
    EXPECT_EQ(image.jpegBytes(), sampleJpeg());
    EXPECT_THROW(image.LoadFromFile(QStringLiteral("/nonexistent/photo.jpg")), std::runtime_error);
    EXPECT_EQ(image.picture(), before);
    // A null stream is no error: it empties the image, unlike the failed loads above.
    image.LoadFromStream(nullptr);
    EXPECT_TRUE(image.picture().isNull());
}

TEST(CustomJpegImageTest, SavingEncodesTheFullColourPictureNotTheQuantisedView)
{
    TCustomJPEGImage image;
    image.setNumOfColors(TNumOfColors::_16);
    image.LoadFromBytes(sampleJpeg());
    // Makes sure the shown picture really is the reduced one before the save is compared with it.
    ASSERT_EQ(image.picture().format(), QImage::Format_Indexed8);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.SaveToStream(&out);
    const QImage saved = decodeJpeg(out.data(), trueColor());
    JpegDecodeOptions sixteen;
    sixteen.numOfColors = TNumOfColors::_256;
    // A full-colour save has far more distinct colours than the 16 shown.
    QSet<QRgb> colours;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            colours.insert(saved.pixel(x, y));
    EXPECT_GT(colours.size(), 100);
}

TEST(CustomJpegImageTest, ChangingADecodeSettingDecodesAgain)
{
    TCustomJPEGImage image;
    image.LoadFromBytes(sampleJpeg());
    EXPECT_EQ(image.picture().format(), QImage::Format_Indexed8) << "256 colours by default";
    // No load follows the setter, so the new picture must come from the JPEG bytes the object
    // kept.
    image.setNumOfColors(TNumOfColors::TrueColor);
    EXPECT_EQ(image.picture().format(), QImage::Format_RGB888);
    image.setGrayScale(true);
    // Gray scale wins although TrueColor is still set.
    EXPECT_EQ(image.picture().format(), QImage::Format_Grayscale8);
}

namespace {

// Gives each test an open connection to a table with two rows whose pictures are both null, so a
// test can fill one and use the other as the empty case.
class DBJpegImageTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("JPEGTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        m_db->ExecSQL(QStringLiteral("create table photos (id integer not null primary key, pic blob sub_type 0)"));
        m_db->ExecSQL(QStringLiteral("insert into photos values (1, null)"));
        m_db->ExecSQL(QStringLiteral("insert into photos values (2, null)"));
    }
    // The queries are locals of the test body and are gone by now, so the connection is the last
    // to go.
    void TearDown() override { m_db.reset(); }

    std::unique_ptr<data::Connection> m_db;
};

} // namespace

TEST_F(DBJpegImageTest, ALoadedFileIsStoredByteForByteAndAnEmptyBlobClears)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray bytes = sampleJpeg();
    {
        // The inner block closes the file, which flushes it, before the image reads it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    data::Query q(*m_db);
    q.setSQL(QStringLiteral("select id, pic from photos order by id"));
    // The query must be editable and the source must allow automatic editing, because the test
    // never calls Edit() itself.
    q.setRequestLive(true);
    q.Open();
    data::DataSource source(&q, nullptr);
    source.setAutoEdit(true);
    TDBJPEGImage image;
    image.setAutoDisplay(true);
    image.setDataSource(&source);
    image.setDataField(QStringLiteral("PIC"));
    EXPECT_TRUE(image.picture().isNull()) << "empty blob";

    image.LoadFromFile(path);
    // Loading a file into the bound image has to put the data set into edit state; without that
    // Post() would have nothing to write.
    ASSERT_EQ(q.State(), data::DataSetState::Edit);
    q.Post();
    q.Next();
    EXPECT_TRUE(image.picture().isNull()) << "the second row has no photo";

    // A separate query reads the stored value, so the comparison does not depend on what the first
    // query holds in memory.
    data::Query check(*m_db);
    check.setSQL(QStringLiteral("select pic from photos where id = 1"));
    check.Open();
    EXPECT_EQ(check.FieldByName(QStringLiteral("PIC"))->AsBytes(), bytes);

    q.Prior();
    EXPECT_FALSE(image.picture().isNull()) << "read back from the database";
    // Equal bytes show that the picture was stored as loaded and not encoded again, which would
    // lose quality.
    EXPECT_EQ(image.jpegBytes(), bytes);
}
