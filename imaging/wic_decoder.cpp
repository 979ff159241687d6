#include "imaging/wic_decoder.h"

#include <wincodec.h>

#include <climits>
#include <memory>

#include "imaging/picture_sampling.h"
#include "system/win32/com.h"

namespace folvane {

// The factory goes before COM ends on the thread. A thread that another caller put into
// the other apartment model keeps it, and COM works there too.
struct WicSession::Com {
  ComApartment apartment{ComThreading::SingleThreaded};
  ComPtr<IWICImagingFactory> factory;
};

WicSession::WicSession() = default;

WicSession::~WicSession() = default;

IWICImagingFactory* WicSession::Factory() {
  if (!com_) {
    com_ = std::make_unique<Com>();
    // A failure leaves the pointer null, and every decode of the session gives nothing.
    if (com_->apartment.Usable()) com_->factory.CreateInstance(CLSID_WICImagingFactory, IID_IWICImagingFactory);
  }
  return com_->factory.get();
}

std::optional<Picture> DecodeWithWic(WicSession& session, const GUID& containerFormat,
                                     std::span<const std::uint8_t> bytes, int frameWidth, int frameHeight) {
  if (bytes.empty() || bytes.size() > UINT_MAX) return std::nullopt;
  IWICImagingFactory* factory = session.Factory();
  if (!factory) return std::nullopt;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out()))) return std::nullopt;
  // The stream only reads: WIC takes a non-const pointer for streams it may also write.
  if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return std::nullopt;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(containerFormat, nullptr, decoder.out()))) return std::nullopt;
  if (FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) return std::nullopt;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return std::nullopt;
  UINT width = 0;
  UINT height = 0;
  // The size is the header's word; it is bounded before anything is decoded.
  if (FAILED(frame->GetSize(&width, &height)) || !FitsPictureBound(width, height)) return std::nullopt;
  // Under Wine the scaler reads the decoded rows it needs and converts only those, which
  // measured 30 to 50 % faster than converting the whole picture for a 300 x 300 frame.
  const PictureSize size = SizeCoveringFrame(width, height, frameWidth, frameHeight);
  IWICBitmapSource* source = frame.get();
  ComPtr<IWICBitmapScaler> scaler;
  if (size.width != width || size.height != height) {
    if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(frame.get(), size.width, size.height, WICBitmapInterpolationModeNearestNeighbor))) {
      return std::nullopt;
    }
    source = scaler.get();
  }
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, source, converted.out()))) {
    return std::nullopt;
  }
  std::optional<Picture> picture = BlankPicture(size.width, size.height);
  const UINT stride = size.width * 4;
  const UINT bufferSize = stride * size.height;
  if (FAILED(converted->CopyPixels(nullptr, stride, bufferSize, reinterpret_cast<BYTE*>(picture->pixels.data())))) {
    return std::nullopt;
  }
  return picture;
}

}  // namespace folvane
