#pragma once

#include <opencv2/core/mat.hpp>

#include <algorithm>

namespace ImagePipeline {

// Rows `begin` to `end` of a whole-image OpenCV operation, computed from a band of the source:
// the band reaches `halo` rows beyond them on either side (the rows the operation's kernel
// reads), but never beyond the image, so that at the image's top and bottom the operation
// applies its own border rule, as it does on the whole image. Rows the band computes within
// `halo` of its own cut edges are wrong (the operation treats the cut as a border) and are
// dropped, so the rows kept equal those of the whole-image call bit for bit.
//
// The band is handed to OpenCV as a matrix of its own over the source's rows, not as a region
// of the source: given a region, cv::GaussianBlur on 8-bit images takes another code path than
// on a whole image, which rounds differently.
class RowBand
{
public:
    // Rows one band computes at once: 32 times the halo, so that the halo rows computed again by
    // the neighbouring bands add about a sixteenth, but at least 64 and at most 512 rows, so that
    // an operation's temporary images stay small whatever part of the image a slice covers.
    static constexpr int kHalosPerBand = 32;
    static constexpr int kFewestRowsPerBand = 64;
    static constexpr int kMostRowsPerBand = 512;

    static int rowsPerBand(int halo) { return std::clamp(kHalosPerBand * halo, kFewestRowsPerBand, kMostRowsPerBand); }

    RowBand(int imageRows, int halo, int begin, int end);

    // The band's rows (halo included) of `image`, sharing its pixels.
    cv::Mat of(const cv::Mat& image) const;
    // Rows begin .. end of `image` alone, sharing its pixels: where an operation without a halo
    // writes its result.
    cv::Mat rowsOf(cv::Mat& image) const;
    // Copies rows begin .. end of the band's result `band` into `result`.
    void store(const cv::Mat& band, cv::Mat& result) const;

    // Computes rows begin .. end of `result` as `operation(sources..., result)` does for the
    // whole image, a band of rowsPerBand(halo) rows at a time. `result` must have its size
    // and type already; every source has the size of `result`.
// [guide:band-compute]
    template <class Operation, class... Sources>
    static void compute(const Operation& operation, int halo, cv::Mat& result, int begin, int end,
                        const Sources&... sources)
    {
        // With a halo, each thread keeps the band's result for its next band, so that its memory
        // is not given back and faulted in again for every band.
        thread_local cv::Mat bandResult;
        const int step = rowsPerBand(halo);
        for (int first = begin; first < end; first += step)
        {
            const RowBand band(result.rows, halo, first, std::min(end, first + step));
            cv::Mat target = halo == 0 ? band.rowsOf(result) : bandResult;
            const uchar* const inPlace = halo == 0 ? target.data : nullptr;
            operation(band.of(sources)..., target);
            if (target.data != inPlace)
                band.store(target, result);
            if (halo != 0)
                bandResult = target;
        }
    }
// [guide:end]

private:
    int begin_;
    int end_;
    int first_;
    int last_;
};

} // namespace ImagePipeline
