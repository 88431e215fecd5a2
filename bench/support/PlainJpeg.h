// The reference of the picture benchmarks: libjpeg alone decoding a JPEG in
// memory at the smallest scale_num / 8 whose output covers the box, into a
// BGRX buffer the caller keeps from run to run. Header-only: each benchmark
// program includes it.
#pragma once

#include <algorithm>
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

} // namespace benchjpeg
