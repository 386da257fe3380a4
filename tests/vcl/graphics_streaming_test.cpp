// Fonts, pictures and image lists through a form resource: what the registry publishes is
// what the reader and writer carry.
#include "graphics_fixture.h"

#include "vcl/ImgList.h"
#include "vcl/PngImage.h"
#include "vcl/Streaming.h"

namespace {

// Owns its font and picture but only points at an image list, so one class covers both kinds of
// property: sub-objects, and a reference to another component.
class TGraphicsHolder : public TComponent {
public:
    explicit TGraphicsHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TFont* Font() const { return FFont.get(); }
    TPicture* Picture() const { return FPicture.get(); }
    TCustomImageList* Images() const { return FImages; }
    // The old list is told to forget this holder before the pointer moves, and the new one is
    // asked to report its removal. Null is allowed on either side and means no list.
    void SetImages(TCustomImageList* AValue) {
        if (FImages)
            FImages->RemoveFreeNotification(this);
        FImages = AValue;
        if (FImages)
            FImages->FreeNotification(this);
    }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override {
        TComponent::Notification(AComponent, AOperation);
        // Without this the pointer would dangle once the list is freed, and a later SetImages
        // would call into it.
        if (AOperation == opRemove && AComponent == FImages)
            FImages = nullptr;
    }

private:
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
    TCustomImageList* FImages = nullptr;
};

class TGraphicsRoot : public TComponent {
public:
    explicit TGraphicsRoot(TComponent* AOwner) : TComponent(AOwner) {}
};

// The local static runs the registration once in a process, however many tests call this. Each
// test calls it first, so each also works when run alone.
void RegisterHolder() {
    static const bool registered = [] {
        RegisterProperties<TGraphicsHolder, TComponent>()
            .Object("Font", &TGraphicsHolder::Font)
            .Object("Picture", &TGraphicsHolder::Picture)
            .Component("Images", &TGraphicsHolder::Images, &TGraphicsHolder::SetImages);
        RegisterProperties<TGraphicsRoot, TComponent>();
        return true;
    }();
    (void)registered;
}

using GraphicsStreamingTest = GdiCountTest;

TEST_F(GraphicsStreamingTest, WrittenFormReadsBackWithFontPictureAndImages) {
    RegisterHolder();
    TGraphicsRoot root(nullptr);
    root.SetName(u"frmTest");
    auto* images = new TImageList(&root);
    images->SetName(u"ilIcons");
    images->SetColorDepth(cd32Bit);
    images->AddRgba(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0x80));
    images->AddScaledRgba(150, 24, 24, std::vector<std::uint8_t>(24 * 24 * 4, 0x40));
    auto* holder = new TGraphicsHolder(&root);
    holder->SetName(u"holder");
    holder->Font()->SetName(u"Tahoma");
    holder->Font()->SetStyle({fsBold});
    holder->SetImages(images);
    TPngImage png;
    // Two pixels of four bytes each. Their last bytes differ, 255 and 64, so losing partial alpha
    // on the way shows up in the comparison after reading.
    png.SetPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 64});
    holder->Picture()->SetGraphic(&png);
    TPngImage png150;
    png150.SetPixels(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0x7F));
    holder->Picture()->SetScaledGraphic(150, &png150);

    const std::string text = WriteComponentRes(&root);
    // A version for another scale is written beside the picture; one that is absent is not.
    EXPECT_NE(text.find("Picture.Data150 = {"), std::string::npos) << text;
    EXPECT_EQ(text.find("Picture.Data200"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Charset = DEFAULT_CHARSET"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Style = [fsBold]"), std::string::npos) << text;
    EXPECT_EQ(text.find("Font.Size"), std::string::npos) << text;
    EXPECT_NE(text.find("Picture.Data = {"), std::string::npos) << text;
    // The hex is a length byte, 09, and then the nine ASCII letters of TPngImage.
    EXPECT_NE(text.find("0954506E67496D616765"), std::string::npos) << "the class name first";
    EXPECT_NE(text.find("ColorDepth = cd32Bit"), std::string::npos) << text;
    // A missing "Bitmap = {" makes find return npos, the largest value. That passes here but fails
    // as the left side of the next check, so the two belong together.
    EXPECT_LT(text.find("ColorDepth"), text.find("Bitmap = {"));
    EXPECT_LT(text.find("Bitmap = {"), text.find("Bitmap150 = {")) << text;
    EXPECT_EQ(text.find("Bitmap200"), std::string::npos) << text;

    std::unique_ptr<TComponent> read(TReader::ReadComponent(text, nullptr));
    auto* readHolder = dynamic_cast<TGraphicsHolder*>(read->FindComponent(u"holder"));
    auto* readImages = dynamic_cast<TCustomImageList*>(read->FindComponent(u"ilIcons"));
    ASSERT_NE(readHolder, nullptr);
    ASSERT_NE(readImages, nullptr);
    EXPECT_EQ(readHolder->Font()->Name(), u"Tahoma");
    EXPECT_EQ(readHolder->Font()->Style(), TFontStyles{fsBold});
    // The reference must lead to the list in the tree just read, not to the original, which is
    // still alive.
    EXPECT_EQ(readHolder->Images(), readImages);
    EXPECT_EQ(readImages->Count(), 1);
    EXPECT_EQ(readImages->ImageRgba(0), images->ImageRgba(0));
    EXPECT_EQ(readImages->ScaledCount(150), 1);
    EXPECT_EQ(readImages->ScaledBitmap(150), images->ScaledBitmap(150));
    auto* readPng = dynamic_cast<TPngImage*>(readHolder->Picture()->Graphic());
    ASSERT_NE(readPng, nullptr);
    EXPECT_EQ(readPng->Pixels(), png.Pixels());
    auto* readPng150 = dynamic_cast<TPngImage*>(readHolder->Picture()->ScaledGraphic(150));
    ASSERT_NE(readPng150, nullptr);
    EXPECT_EQ(readPng150->Pixels(), png150.Pixels());
    // Writing the copy again must give the same text, which also covers properties not compared
    // one by one above.
    EXPECT_EQ(WriteComponentRes(read.get()), text);
}

TEST_F(GraphicsStreamingTest, BrokenPictureDataIsAReadError) {
    RegisterHolder();
    // The bytes are the length and name of TPngImage, the eight-byte PNG signature and two zero
    // bytes. The class is therefore found, and the failure comes from the image data.
    const std::string text = "object frmTest: TGraphicsRoot\n"
                             "  object holder: TGraphicsHolder\n"
                             "    Picture.Data = {\n"
                             "      0954506E67496D61676589504E470D0A1A0A0000}\n"
                             "  end\n"
                             "end\n";
    try {
        std::unique_ptr<TComponent> read(TReader::ReadComponent(text, nullptr));
        ADD_FAILURE() << "read a broken PNG";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Line(), 3) << e.what();
    }
}

} // namespace
