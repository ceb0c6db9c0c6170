#include "PayslipExport.h"

#include "Codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <set>
#include <stdexcept>

namespace paydesk::report {

namespace fs = std::filesystem;

std::string payslipPeriodTag(int period, int eraYear, std::string_view tokuSyoyo) {
    switch (period) {
    case 13:
        return "夏期賞与";
    case 14:
        return "冬期賞与";
    case 15:
        return fromCp932(tokuSyoyo);
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2d-%.2d", eraYear, period);
        return std::string("給与") + buf;
    }
    }
}

std::string payslipPeriodTitle(int period, const std::string& eraName, int eraYear,
                               std::string_view tokuSyoyo) {
    const std::string year = eraName + std::to_string(eraYear) + "年";
    switch (period) {
    case 13:
        return year + "夏期賞与";
    case 14:
        return year + "冬期賞与";
    case 15:
        return year + fromCp932(tokuSyoyo);
    default:
        return year + std::to_string(period) + "月分給与";
    }
}

std::string payslipPdfTitle(std::string_view periodTitle, std::string_view nameUtf8) {
    return std::string(periodTitle) + " 明細書 " + std::string(nameUtf8);
}

std::string safeFileNamePart(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        if (ch == '/' || ch == '\0')
            out += "＿";
        else
            out += ch;
    }
    return out;
}

std::vector<PayslipFile> planPayslipFiles(const fs::path& folder, std::string_view periodTag,
                                          const std::vector<int>& slotNumbers,
                                          const std::vector<std::string>& names,
                                          PayslipFileFormat format) {
    if (slotNumbers.size() != names.size())
        throw std::invalid_argument("planPayslipFiles: a name per slot");
    const std::string extension = format == PayslipFileFormat::Pdf ? ".pdf" : ".jpg";
    // The tag is the operator's own text for the extra bonus: it is made
    // safe as well.
    const std::string stem = safeFileNamePart(periodTag);
    std::set<std::string> used; // file names this run already wrote
    std::vector<PayslipFile> files;
    files.reserve(slotNumbers.size());
    for (std::size_t i = 0; i < slotNumbers.size(); ++i) {
        const std::string base = stem + "[" + safeFileNamePart(names[i]) + "]";
        std::string name = base + extension;
        // A numbered name may itself be a later employee's real name ("X (2)"):
        // count on until a free one turns up.
        for (int n = 2; used.count(name); ++n)
            name = base + " (" + std::to_string(n) + ")" + extension;
        used.insert(name);
        files.push_back(
            {slotNumbers[i], folder / fs::path(std::u8string(name.begin(), name.end()))});
    }
    return files;
}

namespace {

// MulDiv: the product over the divisor, rounded half away from zero.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

PaperMm payslipPicturePaper(int formType) {
    const bool b5 = formType == 1 || formType == 5;
    return b5 ? PaperMm{257.0, 182.0} : PaperMm{210.0, 148.0};
}

PaperMm payslipPdfPaper(int formType) {
    const bool b5 = formType == 1 || formType == 5;
    return b5 ? PaperMm{257.0, 182.0} : PaperMm{210.0, 297.0};
}

PictureGeometry payslipPictureGeometry(int formType, int screenDpi) {
    const double paperWidthInches = payslipPicturePaper(formType).width / 25.4;
    PictureGeometry g;
    g.zoomPercent = roundHalfEven(kPictureWidth / (paperWidthInches * screenDpi) * 100.0);
    g.dotsPerMm = mulDiv(screenDpi, g.zoomPercent, 100) / 25.4;
    return g;
}

void setUpForPicture(DrawingState& state, int formType, int screenDpi, int printableOffsetXMm,
                     int printableOffsetYMm) {
    const PictureGeometry g = payslipPictureGeometry(formType, screenDpi);
    state.dotsPerMmX = state.dotsPerMmY = g.dotsPerMm;
    state.printableOffsetX = printableOffsetXMm;
    state.printableOffsetY = printableOffsetYMm;
    state.thinLine = 1;
    state.thickLine = 2;
}

std::string payslipExportDoneText(PayslipFileFormat format, std::string_view folder) {
    const char* head = format == PayslipFileFormat::Pdf
                           ? "下記の場所に明細書をPDFとして保存しました。"
                           : "下記の場所に明細書をJPEG画像として保存しました。";
    return std::string(head) + "\r【" + std::string(folder) + "】";
}

std::string payslipFolderCaption(PayslipFileFormat format) {
    return format == PayslipFileFormat::Pdf ? "明細書をPDFとして保存する場所を指定"
                                            : "明細書を画像として保存する場所を指定";
}

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return; it jumps back to the call that started the work.
struct JpegError {
    jpeg_error_mgr mgr{};
    std::jmp_buf back{};
    char message[JMSG_LENGTH_MAX] = {};
};

void jumpBack(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->back, 1);
}

// The setjmp sits in a function of its own that holds no object with a
// destructor, so the long jump skips nothing that needs cleaning up.
bool compress(jpeg_compress_struct& cinfo, JpegError& err, int width, int height,
              const std::uint8_t* rgb, std::size_t bytesPerLine, unsigned char** out,
              unsigned long* size) {
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + cinfo.next_scanline * bytesPerLine);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool readHeader(jpeg_decompress_struct& dinfo, JpegError& err, const unsigned char* data,
                unsigned long size) {
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&dinfo);
        return false;
    }
    jpeg_create_decompress(&dinfo);
    jpeg_mem_src(&dinfo, data, size);
    jpeg_read_header(&dinfo, TRUE);
    jpeg_start_decompress(&dinfo); // the output size is known from here
    return true;
}

} // namespace

std::string encodeJpeg(int width, int height, const std::uint8_t* rgb, std::size_t bytesPerLine) {
    jpeg_compress_struct cinfo{};
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jumpBack;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = compress(cinfo, err, width, height, rgb, bytesPerLine, &out, &size);
    std::string bytes;
    if (ok && out)
        bytes.assign(reinterpret_cast<const char*>(out), size);
    std::free(out);
    if (!ok)
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    return bytes;
}

JpegSize decodeJpegSize(std::string_view jpeg) {
    jpeg_decompress_struct dinfo{};
    JpegError err;
    dinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jumpBack;
    if (!readHeader(dinfo, err, reinterpret_cast<const unsigned char*>(jpeg.data()),
                    static_cast<unsigned long>(jpeg.size())))
        return {};
    const JpegSize size{static_cast<int>(dinfo.output_width),
                        static_cast<int>(dinfo.output_height)};
    jpeg_abort_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    return size;
}

} // namespace paydesk::report
