// The references of the picture and capture benchmarks: libjpeg alone
// decoding a JPEG in memory at the smallest scale_num / 8 whose output covers
// the box, into a BGRX buffer the caller keeps from run to run; and libjpeg
// encoding the planes of a capture at quality 75. Header-only: each benchmark
// program includes it.
#pragma once

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace benchjpeg {

struct JpegFail {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

inline void PlainLibjpeg(const std::vector<unsigned char>& file, int boxWidth, int boxHeight,
                         std::vector<unsigned char>& out)
{
    jpeg_decompress_struct cinfo;
    JpegFail error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1); };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::abort();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.scale_denom = 8;
    for (cinfo.scale_num = 1; cinfo.scale_num < 8; ++cinfo.scale_num) {
        jpeg_calc_output_dimensions(&cinfo);
        if (cinfo.output_width >= static_cast<unsigned>(boxWidth)
            && cinfo.output_height >= static_cast<unsigned>(boxHeight))
            break;
    }
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = out.data() + stride * std::min(cinfo.output_scanline + i, cinfo.output_height - 1);
        jpeg_read_scanlines(&cinfo, rows, 4);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// The rows of a capture's planes (Y, U, V of width x height, chroma at half
// the width) as libjpeg takes them raw: luma two by one, each chroma row
// taken for two lines.
inline std::array<std::vector<JSAMPROW>, 3> CaptureRows(const unsigned char* y, const unsigned char* u,
                                                        const unsigned char* v, int width, int height)
{
    std::array<std::vector<JSAMPROW>, 3> rows;
    const int chromaWidth = width / 2;
    for (int line = 0; line < height; ++line) {
        rows[0].push_back(const_cast<unsigned char*>(y + line * width));
        rows[1].push_back(const_cast<unsigned char*>(u + (line / 2) * chromaWidth));
        rows[2].push_back(const_cast<unsigned char*>(v + (line / 2) * chromaWidth));
    }
    return rows;
}

// libjpeg encoding those rows at quality 75 into *out (malloc'd, *size bytes;
// the caller frees it).
inline void EncodeCaptureRows(std::array<std::vector<JSAMPROW>, 3>& rows, int width, int height, unsigned char** out,
                              unsigned long* size)
{
    jpeg_compress_struct cinfo;
    JpegFail error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1); };
    if (setjmp(error.jump))
        std::abort();
    jpeg_create_compress(&cinfo);
    *out = nullptr;
    *size = 0;
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    cinfo.raw_data_in = TRUE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPARRAY planes[3];
        for (int c = 0; c < 3; ++c)
            planes[c] = rows[c].data() + cinfo.next_scanline;
        jpeg_write_raw_data(&cinfo, planes, 8);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

} // namespace benchjpeg
