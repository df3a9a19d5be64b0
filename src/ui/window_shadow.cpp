/*
 * Keeps each shadow popup in step with its parent window. Initialize stores the host that creates
 * the popups. Create attaches a shadow as an observer of its parent and records it in g_parents.
 * OnParentMessage then moves, hides, shows or redraws the popup as the parent changes. Update
 * draws the picture at the parent's scale, either from the window outline or from a nine-patch
 * image.
 */
#include "ui/window_shadow.h"

#include <algorithm>
#include <vector>

#include "app/debug_log.h"
#include "skinui/image_painter.h"

namespace {

skinui::Host* g_host = nullptr;
std::vector<std::pair<skinui::WindowBase*, CWindowShadow*>> g_parents;

}  // namespace

bool CWindowShadow::Initialize(skinui::Host& host) {
    // A second call keeps the first host and reports false.
    if (g_host) return false;
    if (!host.SupportsLayeredPopups()) {
        DEBUG_LOG("no translucent popups; windows go without shadows");
        return false;
    }
    g_host = &host;
    return true;
}

bool CWindowShadow::IsInitialized() {
    return g_host != nullptr;
}

size_t CWindowShadow::ParentCount() {
    return g_parents.size();
}

CWindowShadow::~CWindowShadow() {
    // The shadow detaches and leaves the registry here as well, so that no observer or g_parents
    // entry outlives it.
    if (popup_ && popup_->Exists()) popup_->Destroy();
    if (parent_) parent_->RemoveMessageObserver(this);
    std::erase_if(g_parents, [this](const auto& entry) { return entry.second == this; });
}

void CWindowShadow::Create(skinui::WindowBase* parent) {
    // Create works only once per shadow, and only after Initialize succeeded and the parent has a
    // native window.
    if (!g_host || !parent || !parent->GetNative() || popup_) return;
    popup_ = g_host->CreateLayeredPopup(*parent->GetNative());
    if (!popup_) return;
    parent_ = parent;
    g_parents.emplace_back(parent, this);
    skinui::NativeWindow* native = parent->GetNative();
    // Only a parent that is visible and in the normal state shows the shadow at once. A hidden,
    // minimised or maximised parent leaves it for kSize or kShowWindow to show.
    if (!native->IsVisible()) {
        status_ = SS_ENABLED;
    } else if (native->IsMinimized() || native->IsMaximized()) {
        status_ = SS_ENABLED | SS_PARENTVISIBLE;
    } else {
        status_ = SS_ENABLED | SS_VISIBLE | SS_PARENTVISIBLE;
        popup_->Show();
        Update();
    }
    // The observer is added last, so messages reach the shadow only once popup_, parent_ and
    // status_ are set.
    parent->AddMessageObserver(this);
}

bool CWindowShadow::SetSize(int size) {
    if (size < -20 || size > 20) return false;
    settings_.size = size;
    // A shadow that is not shown keeps the new value and draws it on its next Update.
    UpdateIfVisible();
    return true;
}

bool CWindowShadow::SetSharpness(int sharpness) {
    if (sharpness < 0 || sharpness > 20) return false;
    settings_.sharpness = sharpness;
    UpdateIfVisible();
    return true;
}

bool CWindowShadow::SetDarkness(int darkness) {
    if (darkness < 0 || darkness > 255) return false;
    settings_.darkness = darkness;
    UpdateIfVisible();
    return true;
}

bool CWindowShadow::SetPosition(int x, int y) {
    if (x < -20 || x > 20 || y < -20 || y > 20) return false;
    settings_.xOffset = x;
    settings_.yOffset = y;
    UpdateIfVisible();
    return true;
}

bool CWindowShadow::SetColor(uint32_t color) {
    // Every colour is accepted, so this setter always returns true.
    settings_.color = color;
    UpdateIfVisible();
    return true;
}

bool CWindowShadow::SetImage(const std::string& image, const skinui::Rect& corner,
                             const skinui::Rect& holeOffset) {
    // SetImage needs Create to have run, because the image is looked up through the parent's paint
    // manager.
    if (!parent_) return false;
    if (!parent_->GetPaintManager().GetImage(image)) return false;
    image_ = image;
    corner_ = corner;
    holeOffset_ = holeOffset;
    UpdateIfVisible();
    return true;
}

void CWindowShadow::UpdateIfVisible() {
    if (status_ & SS_VISIBLE) Update();
}

skinui::Point CWindowShadow::ShadowPosition() const {
    const skinui::Rect rect = parent_->GetNative()->GetWindowRect();
    // In image mode the corner margins reach out from the parent's corner. Otherwise the shadow is
    // placed by offset minus size: a parent at (100,50) with size 4 and offset (2,3) gives
    // (98,49).
    if (!image_.empty()) return {rect.left - corner_.left, rect.top - corner_.top};
    return {rect.left + settings_.xOffset - settings_.size,
            rect.top + settings_.yOffset - settings_.size};
}

void CWindowShadow::Update() {
    if (!popup_ || !popup_->Exists() || !parent_ || !parent_->GetNative()) return;
    const skinui::Rect rect = parent_->GetNative()->GetWindowRect();
    const int W = rect.Width(), H = rect.Height();
    const bool imageMode = !image_.empty();
    // In outline mode with W 400 and size 4, the width is 408. A negative size shrinks the
    // picture, and a picture with no area is skipped.
    const int width = imageMode ? W + corner_.left + corner_.right : W + 2 * settings_.size;
    const int height = imageMode ? H + corner_.top + corner_.bottom : H + 2 * settings_.size;
    if (width <= 0 || height <= 0) return;

    // The picture has the parent's density: its pixels are device pixels, its
    // device scale turns them back into layout pixels for the popup.
    skinui::PaintManager& manager = parent_->GetPaintManager();
    const int scale = manager.GetScale();
    // Remembered so that kPaint can tell when the parent has moved to a screen of another scale.
    pictureScale_ = scale;
    cairo_surface_t* pixels =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    cairo_surface_set_device_scale(pixels, scale, scale);
    if (imageMode) {
        skinui::ImageAttributes attributes;
        // The nine-patch margins are corner plus holeOffset on each side, so corner.left 10 with
        // holeOffset.left 2 gives a margin of 12.
        attributes.corner = {corner_.left + holeOffset_.left, corner_.top + holeOffset_.top,
                             corner_.right + holeOffset_.right,
                             corner_.bottom + holeOffset_.bottom};
        attributes.hole = true;
        cairo_t* cr = cairo_create(pixels);
        skinui::PaintImage(cr, manager.GetImage(image_), {0, 0, width, height}, attributes);
        cairo_destroy(cr);
    } else {
        // Drawn in device pixels: every measure of the shadow and the outline
        // grows with the scale.
        ShadowSettings scaled = settings_;
        scaled.size *= scale;
        scaled.sharpness *= scale;
        scaled.xOffset *= scale;
        scaled.yOffset *= scale;
        skinui::WindowShape shape = parent_->GetShape();
        shape.size = {shape.size.cx * scale, shape.size.cy * scale};
        // The outline's size and corner rounding are scaled the same way, so RowSpans describes
        // the window in device pixels.
        shape.corner = {shape.corner.cx * scale, shape.corner.cy * scale};
        // ARGB32 rows are exactly width * 4 bytes, so the data is one pixel array.
        cairo_surface_flush(pixels);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels));
        // MakeShadow receives the parent's own size rather than the picture's; settings_.size and
        // the offsets place the shadow inside the larger picture.
        MakeShadow({data, static_cast<size_t>(width) * scale * height * scale}, scaled, W * scale,
                   H * scale, shape.RowSpans());
        cairo_surface_mark_dirty(pixels);
    }
    const skinui::Point at = ShadowPosition();
    popup_->Update({at.x, at.y, at.x + width, at.y + height}, pixels);
    // Only this function's reference to the surface is released here, after the popup has received
    // it.
    cairo_surface_destroy(pixels);
}

void CWindowShadow::OnParentMessage(const skinui::WindowMessage& message) {
    using skinui::Message;
    switch (message.type) {
        case Message::kDestroy:
            if (popup_) popup_->Destroy();
            break;
        case Message::kMove:
            // The popup follows the move only while it is shown; Update sets its place again when
            // it reappears.
            if ((status_ & SS_VISIBLE) && popup_) popup_->Move(ShadowPosition());
            break;
        case Message::kSize:
            if (!(status_ & SS_ENABLED) || !popup_) break;
            // The popup is hidden while the parent is maximised or minimised, and SS_PARENTVISIBLE
            // stays set so a restore brings it back here.
            if (message.wParam == skinui::kSizeMaximized ||
                message.wParam == skinui::kSizeMinimized) {
                popup_->Hide();
                status_ &= static_cast<uint8_t>(~SS_VISIBLE);
            } else if (status_ & SS_PARENTVISIBLE) {
                const skinui::Size now = skinui::UnpackSize(message.lParam);
                const skinui::Size last = skinui::UnpackSize(lastParentSize_);
                // A shrinking parent, such as a restore from maximised, is redrawn at once. A
                // growing one waits for kPaint.
                if (now.cx <= last.cx && now.cy <= last.cy) {
                    Update();
                } else {
                    // A growing window has its outline only after its next layout.
                    updatePending_ = true;
                }
                if (!(status_ & SS_VISIBLE)) {
                    popup_->Show();
                    status_ |= SS_VISIBLE;
                }
            }
            // The size is kept even while maximised, so the next restore is compared with the
            // maximised size.
            lastParentSize_ = static_cast<uint32_t>(message.lParam);
            break;
        case Message::kActivate:
        case Message::kExitSizeMove:
            if (status_ & SS_VISIBLE) Update();
            break;
        case Message::kPaint:
            // The parent moved to a screen of another density since the last picture.
            if (parent_ && (status_ & SS_VISIBLE) &&
                parent_->GetPaintManager().GetScale() != pictureScale_) {
                // The next line then redraws at the new scale in the same message.
                updatePending_ = true;
            }
            if (updatePending_) {
                Update();
                updatePending_ = false;
            }
            break;
        case Message::kShowWindow:
            if (!(status_ & SS_ENABLED) || !popup_) break;
            if (message.wParam == 0) {
                popup_->Hide();
                status_ &= static_cast<uint8_t>(~(SS_VISIBLE | SS_PARENTVISIBLE));
            } else if (!(status_ & SS_PARENTVISIBLE)) {
                // The parent may have changed while hidden, and the setters did not redraw, so the
                // picture is rebuilt on the next paint.
                updatePending_ = true;
                popup_->Show();
                status_ |= SS_VISIBLE | SS_PARENTVISIBLE;
            }
            break;
        case Message::kNcDestroy:
            if (parent_) parent_->RemoveMessageObserver(this);
            std::erase_if(g_parents, [this](const auto& entry) { return entry.second == this; });
            // With parent_ cleared, Update returns early and the destructor does not try to detach
            // a second time.
            parent_ = nullptr;
            break;
        default:
            break;
    }
}
