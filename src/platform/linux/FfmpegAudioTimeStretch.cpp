/*
 * Changes the tempo of interleaved float sound by pushing it through a libavfilter graph of
 * abuffer, one or two atempo filters, aformat and abuffersink. create() hands out a stretcher only
 * once open() has built that graph. A process() call pushes a block and returns whatever the sink
 * has ready, possibly nothing, so blocks in and out do not pair up. finish() flushes the rest and
 * fits the total to the tempo, using the running frame counts.
 */
#include "platform/linux/FfmpegAudioTimeStretch.h"

#include "platform/linux/FfmpegDescriptorOutput.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pierlane {

namespace {

class AtempoStretcher : public MediaAudioTimeStretcher {
public:
    AtempoStretcher(int sampleRate, int channels, double tempo)
        : m_rate(sampleRate)
        , m_channels(channels)
        , m_tempo(tempo)
    {
    }
    ~AtempoStretcher() override
    {
        // Freeing the graph also frees the source and sink contexts; both calls accept the empty
        // state left when open() fails early.
        avfilter_graph_free(&m_graph);
        av_channel_layout_uninit(&m_layout);
    }
    AtempoStretcher(const AtempoStretcher&) = delete;
    AtempoStretcher& operator=(const AtempoStretcher&) = delete;

    // Builds the filter graph; false when FFmpeg refuses it.
    bool open()
    {
        av_channel_layout_default(&m_layout, m_channels);
        char layout[64] = {};
        if (av_channel_layout_describe(&m_layout, layout, sizeof layout) < 0)
            return false;
        m_graph = avfilter_graph_alloc();
        if (!m_graph)
            return false;
        m_graph->nb_threads = 1;
        // Timestamps count in frames, one unit being 1/rate of a second, so process() can use
        // m_pushed as the pts directly.
        const QByteArray source = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=flt:channel_layout=%2")
                                      .arg(m_rate)
                                      .arg(QString::fromLatin1(layout))
                                      .toLatin1();
        if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", source.constData(), nullptr,
                                         m_graph)
                < 0
            || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                            m_graph)
                < 0)
            return false;
        // Below 0.5 one atempo is out of its range: two at the square root.
        const int stages = m_tempo < 0.5 ? 2 : 1;
        // Chained tempos multiply: 0.25 becomes two stages of 0.5. Seventeen digits below carry
        // the double through text unchanged.
        const double each = stages == 2 ? std::sqrt(m_tempo) : m_tempo;
        QByteArray chain;
        for (int i = 0; i < stages; ++i)
            chain += "atempo=" + QByteArray::number(each, 'g', 17) + ',';
        // Pins what reaches the sink to interleaved floats at the input's rate and layout, which
        // drain() relies on when it copies data[0].
        chain += "aformat=sample_fmts=flt:sample_rates=" + QByteArray::number(m_rate) + ":channel_layouts="
            + QByteArray(layout);
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        bool built = false;
        if (outputs && inputs) {
            // The names are seen from outside the chain: the source's output feeds the chain's
            // open input, and the chain's open output feeds the sink. They are heap copies because
            // avfilter_inout_free() frees them.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = m_source;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = m_sink;
            built = avfilter_graph_parse_ptr(m_graph, chain.constData(), &inputs, &outputs, nullptr) >= 0
                && avfilter_graph_config(m_graph, nullptr) >= 0;
        }
        // Parsing may consume or replace the lists and updates both pointers, so freeing here fits
        // success and failure alike.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        return built;
    }

    double tempo() const override { return m_tempo; }
    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }

    std::vector<float> process(const float* samples, int frameCount) override
    {
        std::vector<float> out;
        if (frameCount <= 0 || m_finished)
            return out;
        FfmpegFramePointer frame(av_frame_alloc());
        if (!frame)
            return out;
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = m_rate;
        frame->nb_samples = frameCount;
        frame->pts = m_pushed;
        if (av_channel_layout_copy(&frame->ch_layout, &m_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
            return out;
        std::memcpy(frame->data[0], samples, std::size_t(frameCount) * m_channels * sizeof(float));
        m_pushed += frameCount;
        if (av_buffersrc_add_frame(m_source, frame.get()) >= 0)
            drain(out);
        return out;
    }

    std::vector<float> finish() override
    {
        std::vector<float> out;
        if (m_finished)
            return out;
        // atempo drops the last part of a piece when it is flushed, more so
        // through two stages: a tenth of a second of silence after the sound
        // carries its real end through, and the length is then cut to the
        // tempo's exactly.
        const int64_t expected = std::llround(double(m_pushed) / m_tempo);
        const std::vector<float> padding(std::size_t(m_rate / 10) * m_channels, 0.0f);
        const int64_t pushed = m_pushed;
        // process() counts the padding as input and returns nothing once m_finished is set, so the
        // count is restored and the flag raised only after it.
        out = process(padding.data(), m_rate / 10);
        m_pushed = pushed;
        m_finished = true;
        // A null frame marks the end of the input, making the filters give up what they hold.
        if (av_buffersrc_add_frame(m_source, nullptr) >= 0)
            drain(out);
        const int64_t made = m_produced;
        const int64_t fromHere = int64_t(out.size()) / m_channels;
        // With 48000 frames in at tempo 1.5, expected is 32000; if 30000 went out earlier and 5000
        // came now, made is 35000 and keep is 2000. A shortfall is filled with zeros by resize().
        const int64_t keep = std::max<int64_t>(0, expected - (made - fromHere));
        out.resize(std::size_t(keep) * m_channels, 0.0f);
        m_produced = made - fromHere + keep;
        return out;
    }

private:
    void drain(std::vector<float>& out)
    {
        FfmpegFramePointer frame(av_frame_alloc());
        // A negative result ends the loop, whether the sink needs more input or has reached its
        // end.
        while (frame && av_buffersink_get_frame(m_sink, frame.get()) >= 0) {
            const float* data = reinterpret_cast<const float*>(frame->data[0]);
            out.insert(out.end(), data, data + std::size_t(frame->nb_samples) * m_channels);
            m_produced += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    }

    int m_rate;
    int m_channels;
    double m_tempo;
    AVChannelLayout m_layout{};
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    // Frames taken in (the sound's own, not the padding) and given out.
    int64_t m_pushed = 0;
    int64_t m_produced = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<MediaAudioTimeStretcher> FfmpegAudioTimeStretch::create(int sampleRate, int channels, double tempo)
{
    if (!accepts(sampleRate, channels, tempo))
        return nullptr;
    auto stretcher = std::make_unique<AtempoStretcher>(sampleRate, channels, tempo);
    if (!stretcher->open())
        return nullptr;
    return stretcher;
}

} // namespace pierlane
