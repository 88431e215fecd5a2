/*
 * Implements a slider bar with four parts (track, thumb, increase button, decrease button), each
 * drawn from an optional image whose frames show normal, pressed and disabled looks. Part
 * rectangles are kept in axis coordinates, where top and bottom run along the bar, so one code
 * path serves both orientations; ToElement and ToAxis swap x and y for a horizontal bar. Layout
 * places the parts and maps the value 0..range onto the thumb's travel. Pressing a button or the
 * track steps the value at once and then repeats from a timer, while dragging the thumb sets the
 * value from its pixel position. Each change posts AEV_CLICK to the owner, and the code checks
 * through a watch that the element is still alive before touching it again.
 */
#include "Lib_cpp/controls/SliderBar.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "platform/base/Clock.h"
#include "platform/base/Rect.h"

#include <algorithm>
#include <cstdint>

namespace {

// num / den rounded half up (toward +infinity at .5); den > 0.
int RoundHalfUp(std::int64_t num, std::int64_t den)
{
    // Computes floor(num/den + 1/2) by hand, because integer division truncates toward zero. For
    // example, 5/2 gives 12/4 = 3, and -5/2 gives -8/4 = -2, so a tie goes up. For -3/4 the
    // quotient -2/8 truncates to 0, but the negative remainder corrects it to -1.
    const std::int64_t twice = 2 * num + den;
    const std::int64_t q = twice / (2 * den);
    return static_cast<int>(twice % (2 * den) < 0 ? q - 1 : q);
}

SIZE SliderBarImageSize(IxImage* image)
{
    // Without an image, or when the query fails, the size stays 0 by 0, so that part takes no room
    // in Layout.
    SIZE size{0, 0};
    if (image)
        image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    return size;
}

// The frames of a part's image: normal, pressed, disabled.
enum : int { FRAME_NORMAL = 0, FRAME_PRESSED = 1, FRAME_DISABLED = 2 };

} // namespace

IxSliderBar::IxSliderBar(BOOL vertical, int largestTrackStep, int repeatMs, int accelerationDelayMs, int fastStep)
    : m_bVertical(vertical), m_nRepeatMs(repeatMs), m_nLargestTrackStep(largestTrackStep),
      m_nAccelerationMs(accelerationDelayMs), m_nFastStep(fastStep)
{
}

IxSliderBar::~IxSliderBar()
{
    // The images are reference counted; AssignImageRef sets each slot, and the destructor gives
    // back its own reference to each one.
    for (IxImage* image : m_pImage)
        if (image)
            image->Release();
}

int IxSliderBar::PartOf(int index)
{
    // Maps an array slot (TRACK, THUMB, INCREASE, DECREASE) to the public Part value; index must
    // be within 0..PARTS-1, since it is not checked.
    static constexpr int kParts[PARTS] = {PART_TRACK, PART_THUMB, PART_INCREASE, PART_DECREASE};
    return kParts[index];
}

int IxSliderBar::IndexOf(int part)
{
    // The inverse of PartOf. Any other value, such as PART_NONE, gives -1, which callers test
    // before indexing m_rcPart.
    switch (part) {
    case PART_THUMB:
        return THUMB;
    case PART_TRACK:
        return TRACK;
    case PART_INCREASE:
        return INCREASE;
    case PART_DECREASE:
        return DECREASE;
    default:
        return -1;
    }
}

RECT IxSliderBar::ToElement(const RECT& rc) const
{
    // A vertical bar already runs along y. A horizontal one swaps coordinates so that the axis
    // top/bottom become left/right; the swap is its own inverse.
    return m_bVertical ? rc : RECT{rc.top, rc.left, rc.bottom, rc.right};
}

POINT IxSliderBar::ToAxis(POINT point) const
{
    return m_bVertical ? point : POINT{point.y, point.x};
}

int IxSliderBar::Along() const
{
    return m_bVertical ? Height() : Width();
}

int IxSliderBar::Across() const
{
    return m_bVertical ? Width() : Height();
}

SIZE IxSliderBar::AxisSize(IxImage* image) const
{
    const SIZE size = SliderBarImageSize(image);
    // Swaps cx and cy for a horizontal bar, so cy is always the length along the bar and cx its
    // breadth across.
    return m_bVertical ? size : SIZE{size.cy, size.cx};
}

RECT IxSliderBar::GetPartRect(Part part) const
{
    const int index = IndexOf(part);
    return index < 0 ? RECT{0, 0, 0, 0} : ToElement(m_rcPart[index]);
}

int IxSliderBar::TravelStart() const
{
    // The thumb may not slide over the decrease button at the start, nor above the track's own
    // top.
    return std::max(m_rcPart[TRACK].top, m_rcPart[DECREASE].bottom);
}

int IxSliderBar::TravelEnd() const
{
    // Likewise, the travel ends where the track ends or where the increase button begins,
    // whichever comes first.
    const int increase = m_rcPart[INCREASE].bottom - m_rcPart[INCREASE].top;
    return std::min(m_rcPart[TRACK].bottom, Along() - increase);
}

int IxSliderBar::ValueToPixel(int value) const
{
    const int start = TravelStart();
    if (m_nRange <= 0 || !m_pImage[THUMB])
        return start;
    // Travel is the room for the thumb's top: the span minus ThumbLength(), never negative. For
    // example, start 16, end 216 and thumb 20 give travel 180; range 3 and value 1 then give 16 +
    // round(60) = 76.
    const int travel = std::max(TravelEnd() - start - ThumbLength(), 0);
    return start + RoundHalfUp(static_cast<std::int64_t>(travel) * value, m_nRange);
}

int IxSliderBar::PixelToValue(int pixel) const
{
    const int start = TravelStart();
    // The inverse mapping, which is not clamped to 0..range; callers bound the pixel first. With a
    // travel of 0 or less, every pixel maps to value 0.
    const int travel = TravelEnd() - start - ThumbLength();
    if (travel < 1)
        return 0;
    return RoundHalfUp(static_cast<std::int64_t>(pixel - start) * m_nRange, travel);
}

int IxSliderBar::Layout(LPARAM)
{
    SIZE size[PARTS];
    for (int i = 0; i < PARTS; ++i)
        size[i] = AxisSize(m_pImage[i]);
    // A negative width or height asks for a natural size: across is the widest part, and along
    // sums the track and both buttons, but not the thumb.
    if (Width() < 0 || Height() < 0) {
        int across = 0;
        for (const SIZE& s : size)
            across = std::max<int>(across, s.cx);
        const int along = size[TRACK].cy + size[INCREASE].cy + size[DECREASE].cy;
        const int width = m_bVertical ? across : along;
        const int height = m_bVertical ? along : across;
        if (Width() < 0)
            m_rc.right = m_rc.left + width;
        if (Height() < 0)
            m_rc.bottom = m_rc.top + height;
    }
    const int length = Along();
    const int breadth = Across();
    auto centred = [breadth](const SIZE& s, int along) {
        const int x = (breadth - s.cx) / 2;
        return RECT{x, along, x + s.cx, along + s.cy};
    };
    // Parts are centred across the bar. The track is centred along it, or fills the whole element
    // when it has no image; the buttons sit at the two ends, and missing parts get empty
    // rectangles.
    m_rcPart[TRACK]
        = m_pImage[TRACK] ? centred(size[TRACK], (length - size[TRACK].cy) / 2) : RECT{0, 0, breadth, length};
    m_rcPart[DECREASE] = m_pImage[DECREASE] ? centred(size[DECREASE], 0) : RECT{0, 0, 0, 0};
    m_rcPart[INCREASE] = m_pImage[INCREASE] ? centred(size[INCREASE], length - size[INCREASE].cy) : RECT{0, 0, 0, 0};
    m_rcPart[THUMB] = m_pImage[THUMB] ? centred(size[THUMB], 0) : RECT{0, 0, 0, 0};
    // The thumb is first placed at 0 and then moved to its value. This needs the other parts
    // already laid out, because ValueToPixel reads the travel from them.
    const int thumb = ValueToPixel(m_nValue);
    m_rcPart[THUMB].top += thumb;
    m_rcPart[THUMB].bottom += thumb;
    return 1;
}

void IxSliderBar::Draw(IxPaintRecord* record)
{
    if (!record)
        return;
    // Drawn in this order, so the buttons paint over the track's ends. The thumb is hidden while
    // the range is 0, and parts outside the clip are skipped.
    for (int i : {TRACK, THUMB, INCREASE, DECREASE}) {
        if (!m_pImage[i] || (i == THUMB && m_nRange <= 0))
            continue;
        const RECT rc = ToElement(m_rcPart[i]);
        if (platform::RectsOverlap(rc, record->clip))
            m_pImage[i]->Draw(record->dc, rc, &record->clip);
    }
}

void IxSliderBar::RepaintPart(int index)
{
    const RECT rc = ToElement(m_rcPart[index]);
    InvalidateElementRect(&rc);
}

BOOL IxSliderBar::SetPartFrame(int index, int frame)
{
    // True only when the part has an image and that image accepts the frame. Callers use this to
    // decide whether a repaint is needed.
    return m_pImage[index] && m_pImage[index]->Control(IXIC_SETFRAME, frame);
}

void IxSliderBar::MoveThumbTo(int along)
{
    const int delta = along - m_rcPart[THUMB].top;
    if (delta == 0)
        return;
    const RECT before = ToElement(m_rcPart[THUMB]);
    m_rcPart[THUMB].top += delta;
    m_rcPart[THUMB].bottom += delta;
    // Invalidates the union of the old and new rectangles, so the old place is erased and the new
    // one painted in a single pass.
    const RECT both = platform::Union(before, ToElement(m_rcPart[THUMB]));
    InvalidateElementRect(&both);
}

void IxSliderBar::PlaceThumb()
{
    MoveThumbTo(ValueToPixel(m_nValue));
}

void IxSliderBar::Step(int delta, LPARAM noticeValue)
{
    if (delta == 0)
        return;
    // The value stays within 0..range. A step that starts at a bound does nothing and sends no
    // notice; a step that overshoots stops at the bound.
    if (delta < 0) {
        if (m_nValue < 1)
            return;
        m_nValue = std::max(m_nValue + delta, 0);
    } else {
        if (m_nValue >= m_nRange)
            return;
        m_nValue = std::min(m_nValue + delta, m_nRange);
    }
    // The owner hears the new value before the thumb moves, and may delete the bar from inside the
    // notice.
    IxElementWatch self(this);
    PostElementNotify(this, m_nId, AEV_CLICK, noticeValue);
    if (self.Alive())
        PlaceThumb();
}

void IxSliderBar::OnStepTimer(int index)
{
    if (index == DECREASE || index == INCREASE) {
        // Tick difference with wrap-around: the press may straddle it.
        if (!m_bFast && m_nAccelerationMs != -1
            && GetTickCount() - m_dwPressTick > static_cast<DWORD>(m_nAccelerationMs))
            m_bFast = TRUE;
        // Buttons step by 1 until the press has lasted longer than m_nAccelerationMs, then by
        // m_nFastStep. A value of -1 keeps them slow, and 0 makes them fast from the press on (see
        // OnInput).
        const int step = m_bFast ? m_nFastStep : 1;
        Step(index == DECREASE ? -step : step, index == DECREASE ? STEP_DOWN : STEP_UP);
        return;
    }
    // The track: toward the pointer, at most the largest track step.
    const int p = m_ptLast.y;
    // The track pages toward the last pointer position by at most m_nLargestTrackStep per tick.
    // For example, with value 50, target 20 and a largest step of 10, the step is -10; once the
    // thumb covers the pointer, it stops.
    if (p < m_rcPart[THUMB].top) {
        const int target = PixelToValue(std::max(p, TravelStart()));
        Step(-std::min(std::max(m_nValue - target, 0), m_nLargestTrackStep), STEP_BYTRACK);
    } else if (p > m_rcPart[THUMB].bottom) {
        // Below the thumb, the target is the value whose thumb bottom reaches the pointer, hence
        // ThumbLength() is subtracted.
        const int target = PixelToValue(std::min(TravelEnd(), p) - ThumbLength());
        Step(std::min(std::max(target - m_nValue, 0), m_nLargestTrackStep), STEP_BYTRACK);
    }
}

LRESULT IxSliderBar::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_TIMER:
        // Only the timers of these three parts belong to the bar; any other timer goes to the base
        // class.
        for (int i : {DECREASE, INCREASE, TRACK}) {
            if (static_cast<UINT_PTR>(param) == TimerOf(i)) {
                OnStepTimer(i);
                return 1;
            }
        }
        break;
    case IXEV_DISABLED:
    case IXEV_INPUTREFUSED:
    case IXEV_ENABLED:
    case IXEV_INPUTALLOWED: {
        // Refused input looks the same as disabled. A nonzero param asks for an immediate redraw.
        const int frame = code == IXEV_DISABLED || code == IXEV_INPUTREFUSED ? FRAME_DISABLED : FRAME_NORMAL;
        for (int i = 0; i < PARTS; ++i)
            SetPartFrame(i, frame);
        if (param)
            Redraw();
        break;
    }
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        break;
    default:
        break;
    }
    return IxElement::OnEvent(code, param);
}

int IxSliderBar::OnInput(int code, LPARAM data)
{
    const auto* point = reinterpret_cast<const POINT*>(data);
    switch (code) {
    case IXIN_DOWN: {
        if (HasFlag(IXF_DISABLED | IXF_NOINPUT))
            return 0;
        IxElementWatch self(this);
        // AEV_PRESSED goes out before the hit test, and the owner may delete the bar, so nothing
        // runs after that without the watch.
        PostElementNotify(this, m_nId, AEV_PRESSED, 0);
        if (!self.Alive())
            return 0;
        // Without a point, the previous pointer position is used.
        if (point)
            m_ptLast = ToAxis(*point);
        // The buttons lie over the track's ends: they are tested first.
        const int* hit = nullptr;
        static constexpr int kOrder[] = {DECREASE, INCREASE, THUMB, TRACK};
        for (const int& index : kOrder) {
            if (platform::RectContainsInclusive(m_rcPart[index], m_ptLast)) {
                hit = &index;
                break;
            }
        }
        if (!hit)
            return 0;
        const int index = *hit;
        m_nPressed = PartOf(index);
        // A track without a pressed frame needs no repaint; the other parts repaint even when
        // their frame did not change.
        if (SetPartFrame(index, FRAME_PRESSED) || index != TRACK)
            RepaintPart(index);
        // The thumb is dragged through IXIN_MOVE, so no step and no timer start for it.
        if (index == THUMB)
            return IXGM_TRACK;
        if (index != TRACK && m_nAccelerationMs == 0)
            m_bFast = TRUE;
        m_dwPressTick = GetTickCount();
        // The first step at once, the next ones from the timer.
        OnEvent(IXEV_TIMER, static_cast<LPARAM>(TimerOf(index)));
        // The first step, made through OnEvent just above, may have deleted the bar; the repeat
        // timer then starts at m_nRepeatMs.
        if (self.Alive())
            SetElementTimer(this, TimerOf(index), m_nRepeatMs);
        return self.Alive() ? IXGM_TRACK : 0;
    }
    case IXIN_MOVE: {
        if (!point)
            return 1;
        const POINT axis = ToAxis(*point);
        // The drag is relative: the thumb moves by the pointer's change along the axis. m_ptLast
        // is updated even when nothing is dragged, so the track timer follows the pointer.
        const int moved = axis.y - m_ptLast.y;
        m_ptLast = axis;
        if (m_nPressed != PART_THUMB || m_nRange < 1)
            return 1;
        // The thumb follows the pointer without leaving the travel.
        const int top = m_rcPart[THUMB].top;
        const int start = TravelStart();
        // The upper bound is kept at least start, so a travel shorter than the thumb pins the
        // thumb to the start.
        const int along = std::clamp(top + moved, start, std::max(start, TravelEnd() - ThumbLength()));
        if (along == top)
            return 1;
        MoveThumbTo(along);
        const int value = PixelToValue(along);
        // The notice carries 0 and is sent only when the rounded value changes, not on every
        // pixel.
        if (value != m_nValue) {
            m_nValue = value;
            PostElementNotify(this, m_nId, AEV_CLICK, 0);
        }
        return 1;
    }
    case IXIN_UP:
    case IXIN_TAP: {
        // A quick tap ends the press like a release: the step's repeat stops.
        const int index = IndexOf(m_nPressed);
        // Stops only the pressed part's repeat timer, and resets the acceleration for the next
        // press.
        if (index >= 0) {
            KillElementTimer(this, TimerOf(index));
            if (SetPartFrame(index, FRAME_NORMAL))
                RepaintPart(index);
        }
        m_nPressed = PART_NONE;
        m_bFast = FALSE;
        // AEV_RELEASEDINSIDE is sent on every release or tap, even when no part was hit.
        PostElementNotify(this, m_nId, AEV_RELEASEDINSIDE, 0);
        return 0;
    }
    default:
        return IxElement::OnInput(code, data);
    }
}

int IxSliderBar::Query(int code, LPARAM* out)
{
    // The value comes back as the result itself; out is not written.
    if (code == IXQ_SLIDERVALUE)
        return m_nValue;
    return IxElement::Query(code, out);
}

void IxSliderBar::SetRangeAndValue(int range, int value)
{
    // Negatives become 0, and an unchanged pair does nothing. While a layout is pending, Layout
    // places the thumb instead.
    range = std::max(range, 0);
    value = std::max(value, 0);
    if (range == m_nRange && value == m_nValue)
        return;
    m_nRange = range;
    m_nValue = value;
    if (!HasFlag(IXF_LAYOUTPENDING))
        PlaceThumb();
}

int IxSliderBar::SetProperty(int id, LPARAM value)
{
    switch (id) {
    case IXP_BACKGROUND:
    case IXP_SLIDERTRACK:
    case IXP_SLIDERTHUMB:
    case IXP_SLIDERINCREASE:
    case IXP_SLIDERDECREASE: {
        // IXP_BACKGROUND and IXP_SLIDERTRACK both set the track image. A new image changes part
        // sizes, so the layout is redone.
        const int index = id == IXP_SLIDERTHUMB ? THUMB
            : id == IXP_SLIDERINCREASE          ? INCREASE
            : id == IXP_SLIDERDECREASE          ? DECREASE
                                                : TRACK;
        AssignImageRef(this, &m_pImage[index], reinterpret_cast<IxImage*>(value));
        RefreshLayout(this, TRUE);
        return 1;
    }
    case IXP_SLIDERRANGEVALUE:
        // The low word is the range and the high word the value, each read as a signed 16-bit
        // number. For example, 0x00050064 gives range 100 and value 5, while 0xFFFF becomes -1 and
        // then 0.
        SetRangeAndValue(static_cast<SHORT>(value & 0xFFFF), static_cast<SHORT>((value >> 16) & 0xFFFF));
        return 1;
    case IXP_SLIDERVALUE:
        SetRangeAndValue(m_nRange, static_cast<int>(value));
        return 1;
    case IXP_SLIDERNORANGE:
        // A range of 0 hides the thumb in Draw and pins it to the travel start.
        SetRangeAndValue(0, static_cast<int>(value));
        return 1;
    default:
        return IxElement::SetProperty(id, value);
    }
}
