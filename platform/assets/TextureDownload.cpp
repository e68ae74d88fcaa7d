/*
 * Fetches an image from a file or over HTTP and decodes it into a texture. A file is read and
 * decoded inside Start; an HTTP body is decoded by Finish, on the first call of error() or
 * texture() after the request completes. The outcome is cached, so later calls return the same
 * texture or error.
 */
#include "platform/assets/TextureDownload.h"

#include <fstream>

#include "platform/assets/ImageCodec.h"

namespace platform {

std::shared_ptr<TextureDownload> TextureDownload::Start(const std::string& url) {
    auto d = std::shared_ptr<TextureDownload>(new TextureDownload());
    d->url_ = url;
    const std::string fileScheme = "file://";
    if (url.rfind(fileScheme, 0) == 0) {
        std::ifstream in(url.substr(fileScheme.size()), std::ios::binary);
        d->finished_ = true;
        if (!in) {
            d->error_ = "cannot read " + url;
            return d;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto tex = std::make_shared<Texture2D>();
        if (tex->LoadImage(bytes)) d->texture_ = tex;
        else d->error_ = "not a PNG or JPEG image: " + url;
        return d;
    }
    d->get_ = HttpGet::Start(url);
    return d;
}

bool TextureDownload::isDone() const { return finished_ || (get_ && get_->isDone()); }

void TextureDownload::Finish() const {
    // Before completion the error is empty and the texture null, so an empty error means success
    // only once isDone() is true.
    if (finished_ || !get_ || !get_->isDone()) return;
    finished_ = true;
    if (!get_->error().empty()) {
        error_ = get_->error();
        return;
    }
    const std::string& body = get_->bytes();
    auto tex = std::make_shared<Texture2D>();
    std::string why;
    DecodedImage img;
    if (!DecodeImage({reinterpret_cast<const uint8_t*>(body.data()), body.size()}, img, &why)) {
        error_ = "not a PNG or JPEG image: " + why;
        return;
    }
    // Sizing comes first because SetPixels refuses a byte count that does not match the texture.
    tex->Reinitialize(img.width, img.height);
    tex->SetPixels(img.rgba);
    texture_ = tex;
}

const std::string& TextureDownload::error() const {
    Finish();
    return error_;
}

std::shared_ptr<Texture2D> TextureDownload::texture() const {
    Finish();
    return texture_;
}

void TextureDownload::Abort() {
    if (get_) get_->Abort();
}

}  // namespace platform
