#pragma once

#include "platform/plist/bplistobjects.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace vellora::plist {

// A bplist00 file read through a descriptor for walking its objects in place, without holding the
// file in memory. The image has the file's size, but only its frame, its offset table and its
// objects are read in: the payload of a data object of LargeData bytes or more stays on disk
// (reading as zeros in the image), to be read by its position with pread(). Every other byte
// that the object table may look at equals the file's, so the table's checks are the ones made
// on a file read whole.
//
// Memory is bounded whatever the file claims: a file of more than MaxObjects objects, or whose
// objects besides large data need more than MaxStructureBytes, is refused.
class BinaryFileImage final
{
public:
    static constexpr quint64 LargeData = 64 * 1024;
    static constexpr quint64 MaxObjects = 1 << 16;
    static constexpr quint64 MaxStructureBytes = 64 * 1024 * 1024;

    // Why read() gave no image.
    enum class Failure { Unreadable, Malformed };

    // nullptr and a message when the file cannot be read or is not a well-formed bplist00 frame;
    // `failure` tells the two apart.
    [[nodiscard]] static std::unique_ptr<BinaryFileImage> read(int fd, QString *errorString,
                                                               Failure *failure = nullptr);
    ~BinaryFileImage();
    BinaryFileImage(const BinaryFileImage &) = delete;
    BinaryFileImage &operator=(const BinaryFileImage &) = delete;

    // The image, as long as this object lives.
    [[nodiscard]] QByteArrayView bytes() const;
    [[nodiscard]] const BinaryObjects &table() const { return *m_table; }
    // Whether the payload of `data` was left on disk.
    [[nodiscard]] bool isLeftOnDisk(const BinaryObjects::Object &data) const;

private:
    BinaryFileImage() = default;
    [[nodiscard]] bool readIn(int fd, quint64 position, quint64 length, QString *errorString);

    uchar *m_image = nullptr;
    quint64 m_size = 0;
    quint64 m_mappedSize = 0;
    std::optional<BinaryObjects> m_table;
};

} // namespace vellora::plist
