#include "backup/zip_io.h"

#include <algorithm>
#include <cstdint>

#include "backup/flush_behind.h"

namespace folvane {
namespace {

// A written ZIP goes to the disk this many bytes at a time while the rest is written, so
// that the flush of its close waits for the last of them only.
constexpr std::uint64_t kFlushedBehindEvery = 64ull << 20;

struct ZipStream {
  std::unique_ptr<File> file;
  bool writing = false;
  std::uint64_t position = 0;
  std::uint64_t end = 0;
  bool failed = false;
  std::uint64_t unflushed = 0;
  // Made at the first flush; it holds the file until it has waited.
  std::unique_ptr<FlushBehind> behind;
};

// Hands what was written so far to the disk behind the writing of what follows.
void FlushBehindNow(ZipStream& stream, std::uint64_t written) {
  stream.unflushed += written;
  if (stream.unflushed < kFlushedBehindEvery) return;
  stream.unflushed = 0;
  if (!stream.behind) stream.behind = std::make_unique<FlushBehind>(1);
  File* file = stream.file.get();
  stream.behind->Add({}, [file] { return file->Flush(); });
}

ZipFileIo& Owner(voidpf opaque) { return *static_cast<ZipFileIo*>(opaque); }
ZipStream& Stream(voidpf stream) { return *static_cast<ZipStream*>(stream); }

bool Check(voidpf opaque, ZipStream& stream, const FileStatus& status) {
  if (status.ok()) return true;
  stream.failed = true;
  Owner(opaque).Fail(status.error());
  return false;
}

// minizip leaks what it holds when a header's write fails, so a written ZIP never tells
// it of a failure: once one write failed the rest are dropped, the failure is kept in
// status(), and the writer, which checks it after every step, abandons the ZIP.
uLong Dropped(uLong size) { return size; }

voidpf ZCALLBACK OpenZip(voidpf opaque, const void* filename, int mode) {
  FileAccess& files = Owner(opaque).files();
  const std::string& path = *static_cast<const std::string*>(filename);
  auto stream = std::make_unique<ZipStream>();
  bool reading = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
  FileResult<std::unique_ptr<File>> opened =
      reading ? files.OpenForReading(path, ReadSharing::ReadersAndWriters) : files.CreateForWriting(path);
  if (!opened.ok()) {
    Owner(opaque).Fail(opened.error());
    return nullptr;
  }
  stream->file = std::move(opened.value());
  stream->writing = !reading;
  if (reading) {
    FileResult<std::uint64_t> size = stream->file->Size();
    if (!size.ok()) {
      Owner(opaque).Fail(size.error());
      return nullptr;
    }
    stream->end = size.value();
  }
  return stream.release();
}

uLong ZCALLBACK ReadZip(voidpf opaque, voidpf handle, void* buffer, uLong size) {
  ZipStream& stream = Stream(handle);
  if (stream.writing || stream.failed) return 0;
  FileResult<std::size_t> got = stream.file->Read(stream.position, buffer, size);
  if (!Check(opaque, stream, got.status())) return 0;
  stream.position += got.value();
  return static_cast<uLong>(got.value());
}

// Bytes before the end overwrite what is there; the rest is appended.
uLong ZCALLBACK WriteZip(voidpf opaque, voidpf handle, const void* buffer, uLong size) {
  ZipStream& stream = Stream(handle);
  if (!stream.writing) return 0;
  if (stream.failed) return Dropped(size);
  const char* bytes = static_cast<const char*>(buffer);
  std::uint64_t over = stream.position < stream.end ? std::min<std::uint64_t>(size, stream.end - stream.position) : 0;
  if (over > 0 && !Check(opaque, stream, stream.file->WriteAt(stream.position, bytes, over))) return Dropped(size);
  if (size > over && !Check(opaque, stream, stream.file->Write(bytes + over, size - over))) return Dropped(size);
  stream.position += size;
  stream.end = std::max(stream.end, stream.position);
  FlushBehindNow(stream, size);
  return size;
}

ZPOS64_T ZCALLBACK TellZip(voidpf, voidpf handle) { return Stream(handle).position; }

// A written file has no gaps: a seek past its end is refused.
long ZCALLBACK SeekZip(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
  ZipStream& stream = Stream(handle);
  std::uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = stream.end;
  if (offset > UINT64_MAX - base) return -1;
  std::uint64_t target = base + offset;
  if (stream.writing && target > stream.end) return -1;
  stream.position = target;
  return 0;
}

int ZCALLBACK CloseZip(voidpf opaque, voidpf handle) {
  std::unique_ptr<ZipStream> stream(&Stream(handle));
  bool ok = !stream->failed;
  if (stream->behind && ok) ok = Check(opaque, *stream, stream->behind->Wait());
  stream->behind.reset();
  if (stream->writing && ok) ok = Check(opaque, *stream, stream->file->Flush());
  FileStatus closed = stream->file->Close();
  if (ok) ok = Check(opaque, *stream, closed);
  return ok ? 0 : -1;
}

int ZCALLBACK ErrorOfZip(voidpf, voidpf handle) {
  ZipStream& stream = Stream(handle);
  return stream.failed && !stream.writing ? 1 : 0;
}

}  // namespace

ZipFileIo::ZipFileIo(FileAccess& files) : files_(files) {
  functions_.zopen64_file = OpenZip;
  functions_.zread_file = ReadZip;
  functions_.zwrite_file = WriteZip;
  functions_.ztell64_file = TellZip;
  functions_.zseek64_file = SeekZip;
  functions_.zclose_file = CloseZip;
  functions_.zerror_file = ErrorOfZip;
  functions_.opaque = this;
}

void ZipFileIo::Fail(FileError error) {
  if (status_.ok()) status_ = error;
}

}  // namespace folvane
