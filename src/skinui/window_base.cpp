/*
 * Implements the skinned window base. Create builds the native window through the host, reads the
 * layout from a skin package or a file, builds the control tree into the paint manager and then
 * calls InitWindow. The host then feeds every event to DispatchMessage. DispatchMessage passes it
 * through MessageFilter and the observers, then to HandleCustomMessage, or to HandleMessage
 * followed by DefaultHandling, which forwards input to the paint manager. alive_ is a shared flag
 * whose weak copies let dispatch, pumping, modal loops and posted messages notice that the object
 * was destroyed meanwhile. ShowModal, PumpMessages and posted messages all run on the
 * thread-default GLib context captured at construction.
 */
#include "skinui/window_base.h"

#include <algorithm>
#include <cstdlib>

#include "app/debug_log.h"
#include "platform/embedded_resources.h"
#include "platform/file_contents.h"
#include "skinui/layout_builder.h"
#include "skinui/skin_archive.h"

namespace skinui {

namespace {

constexpr const char* kLoadFailedText = "加载资源文件失败";
constexpr const char* kLoadFailedCaption = "SkinUI";

// Owned by the idle source that carries it. alive is checked before window is touched, since the
// window may be gone by the time the loop runs the source.
struct PostedMessage {
    std::weak_ptr<bool> alive;
    WindowBase* window;
    WindowMessage message;
};

}  // namespace

// Takes a reference to the calling thread's default main context, which the destructor releases.
WindowBase::WindowBase()
    : context_(g_main_context_ref_thread_default()), alive_(std::make_shared<bool>(true)) {}

WindowBase::~WindowBase() {
    // The flag is dropped first, so every weak copy held by a running dispatch, pump, modal loop
    // or pending posted message sees the window as gone.
    alive_.reset();
    if (native_ && !native_->IsDestroyed()) native_->Destroy();
    native_.reset();
    // Quitting a running ShowModal loop lets it return; it then sees the expired flag and returns
    // -1 without touching members.
    if (modalLoop_) g_main_loop_quit(modalLoop_);
    g_main_context_unref(context_);
}

std::unique_ptr<Control> WindowBase::CreateControl(std::string_view) {
    return nullptr;
}

bool WindowBase::Create(Host& host, WindowBase* owner) {
    host_ = &host;
    owner_ = owner;
    native_ = host.CreateNativeWindow(*this, owner ? owner->GetNative() : nullptr);
    if (!native_) return false;
    manager_.SetScale(native_->GetScale());
    // Controls that change ask the system window to draw them again.
    manager_.SetInvalidateHandler([this](const Rect& rect) {
        if (native_ && !native_->IsDestroyed()) native_->Invalidate(rect);
    });

    // The layout: from the skin package in the program, or from a file.
    std::string layout;
    // Goes false only when the skin package is missing. Create then still returns true, with a
    // window that has no controls, and InitWindow never runs.
    bool haveSource = true;
    if (GetResourceType() == ResourceKind::kZipResource) {
        const SkinArchive* archive = SkinArchive::Shared("ZIPRES", GetResourceID());
        if (!archive) {
            DEBUG_LOG("no skin package %d; %s gets no controls", GetResourceID(),
                      GetWindowClassName().c_str());
            haveSource = false;
        } else {
            manager_.SetArchive(archive);
            // The second archive is looked up only when the paint manager calls this function,
            // under the same id.
            manager_.SetDenseArchive([id = GetResourceID()] {
                return SkinArchive::Shared(SkinArchive::kDenseResourceType, id);
            });
            // A missing layout entry leaves the layout empty and leaves the result to BuildLayout
            // below.
            if (const auto* bytes = archive->Find(GetSkinFolder() + GetSkinFile())) {
                layout.assign(bytes->begin(), bytes->end());
            }
        }
    } else {
        // A skin folder is below the resource folder unless it is absolute.
        const std::string skinFolder = GetSkinFolder();
        // Plain concatenation, so both parts need their trailing slash. For example, "skin/" under
        // "res/" gives "res/skin/", while "/srv/skin/" is kept as it is.
        const std::string folder = !skinFolder.empty() && skinFolder.front() == '/'
                                       ? skinFolder
                                       : manager_.GetResourceFolder() + skinFolder;
        manager_.SetResourceFolder(folder);
        // An unreadable file gives an empty layout here rather than an error.
        layout = platform::ReadFileContents(folder + GetSkinFile()).value_or("");
    }
    if (!haveSource) return true;

    auto root = BuildLayout(layout, manager_,
                            [this](std::string_view name) { return CreateControl(name); });
    // A layout that does not build is fatal: an error box, then exit code 1. Create therefore
    // never returns false in this case.
    if (!root) {
        DEBUG_LOG("cannot build %s", GetSkinFile().c_str());
        host.ShowErrorBox(kLoadFailedText, kLoadFailedCaption);
        std::exit(1);
    }
    const Size size = manager_.GetInitSize();
    // The layout's initial size applies only when both sides are positive. The client size is then
    // read back from the window rather than taken from the layout.
    if (size.cx > 0 && size.cy > 0) native_->Resize(size);
    const Rect rect = native_->GetWindowRect();
    manager_.SetClientSize({rect.Width(), rect.Height()});
    native_->SetShape(GetShape());
    manager_.AttachRoot(std::move(root));
    manager_.AddNotifier(this);
    // InitWindow runs last, once the root is attached and this window is registered for
    // notifications.
    InitWindow();
    return true;
}

WindowShape WindowBase::GetShape() const {
    // Without a native window the shape has zero size.
    const Rect rect = native_ ? native_->GetWindowRect() : Rect{};
    return WindowShape{{rect.Width(), rect.Height()}, manager_.GetRoundCorner()};
}

void WindowBase::Notify(Notification& notification) {
    if (notification.type == kNotifyClick) OnClick(notification);
}

void WindowBase::OnClick(Notification& notification) {
    if (!notification.sender) return;
    const std::string& name = notification.sender->GetName();
    // Only these four control names are handled. The close button closes with code 1.
    if (name == "closebtn") {
        Close(1);
    } else if (name == "minbtn") {
        Minimize();
    } else if (name == "maxbtn") {
        Maximize();
    } else if (name == "restorebtn") {
        Restore();
    }
}

bool WindowBase::MessageFilter(const WindowMessage&) {
    return false;
}

bool WindowBase::HandleMessage(const WindowMessage&) {
    return false;
}

void WindowBase::DispatchMessage(const WindowMessage& message) {
    // Taken before any handler runs, because a handler may destroy this object; after that only
    // this weak copy is consulted.
    const std::weak_ptr<bool> alive = alive_;
    if (MessageFilter(message)) return;
    // Iterating a copy and checking each entry against the live list lets an observer add or
    // remove observers, itself included, during its callback. A removed observer is skipped; an
    // added one waits for the next message.
    const std::vector<MessageObserver*> observers = observers_;
    for (MessageObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
            observer->OnParentMessage(message);
        }
    }
    // Custom messages never reach HandleMessage or the default handling.
    if (message.type == Message::kCustom) {
        HandleCustomMessage(message);
        return;
    }
    // If HandleMessage destroyed the object, the default handling is skipped, since it would use
    // members of a freed object.
    if (HandleMessage(message) || alive.expired()) return;
    DefaultHandling(message);
}

void WindowBase::DefaultHandling(const WindowMessage& message) {
    switch (message.type) {
        case Message::kClose:
            // Closes with the stored code. A code set by an earlier Close is kept; without one it
            // is 0.
            Close(closeCode_);
            break;
        case Message::kSize:
            // Minimising keeps the last client size and shape.
            if (message.wParam != kSizeMinimized) {
                manager_.SetClientSize(UnpackSize(message.lParam));
                if (native_) native_->SetShape(GetShape());
            }
            break;
        case Message::kMouseMove:
            manager_.MouseMove(UnpackPoint(message.lParam));
            break;
        case Message::kMouseLeave:
            manager_.MouseLeave();
            break;
        case Message::kButtonDown: {
            const Point point = UnpackPoint(message.lParam);
            if (manager_.ButtonDown(point)) break;
            // Presses on the caption band that no control takes drag the window.
            const Rect& caption = manager_.GetCaptionRect();
            const Size client = manager_.GetClientSize();
            // caption.right is a margin from the client's right edge, while caption.bottom is an
            // absolute coordinate. For example, caption {0,0,0,30} on an 800-wide client gives the
            // band {0,0,800,30}.
            const Rect band{caption.left, caption.top, client.cx - caption.right, caption.bottom};
            if (native_ && band.Contains(point)) {
                const Rect rect = native_->GetWindowRect();
                // The press point is offset by the window's origin before the drag starts.
                native_->BeginMoveDrag({rect.left + point.x, rect.top + point.y});
            }
            break;
        }
        case Message::kButtonUp:
            manager_.ButtonUp(UnpackPoint(message.lParam));
            break;
        case Message::kKeyDown:
            manager_.KeyDown(static_cast<unsigned>(message.wParam));
            break;
        case Message::kChar:
            manager_.Char(static_cast<unsigned>(message.wParam));
            break;
        case Message::kDestroy:
            // The owner is re-enabled here as well as in ShowModal, so it is not left disabled
            // when the window is destroyed.
            if (owner_ && owner_->GetNative()) owner_->GetNative()->SetSensitive(true);
            if (modalLoop_) g_main_loop_quit(modalLoop_);
            break;
        case Message::kNcDestroy:
            // May delete this object; nothing after it uses members.
            OnFinalMessage();
            break;
        default:
            break;
    }
}

void WindowBase::ShowWindow(bool show, bool activate) {
    if (!native_) return;
    if (show) {
        native_->Show(activate);
    } else {
        native_->Hide();
    }
}

void WindowBase::BringToFront() {
    if (native_) native_->BringToFront();
}

bool WindowBase::PumpMessages(unsigned boundMs) {
    bool timeUp = false;
    // A one-shot timeout sets timeUp. The flag lives in this frame, and the source is destroyed
    // before the frame returns.
    GSource* bound = g_timeout_source_new(boundMs);
    g_source_set_callback(
        bound,
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timeUp, nullptr);
    g_source_attach(bound, context_);
    const std::weak_ptr<bool> alive = alive_;
    while (!timeUp && !alive.expired() && IsWindow()) g_main_context_iteration(context_, TRUE);
    g_source_destroy(bound);
    g_source_unref(bound);
    return timeUp;
}

int WindowBase::ShowModal() {
    if (!IsWindow()) return -1;
    NativeWindow* owner = owner_ ? owner_->GetNative() : nullptr;
    if (owner) owner->SetSensitive(false);
    native_->Show(true);
    GMainLoop* loop = g_main_loop_new(context_, FALSE);
    // Nested modal calls save the enclosing loop and restore it afterwards, so the destroy
    // handling always quits the innermost loop.
    GMainLoop* outer = modalLoop_;
    modalLoop_ = loop;
    const std::weak_ptr<bool> alive = alive_;
    // The loop runs only for a live window, because its quit comes from the destroy handling or
    // the destructor.
    if (IsWindow()) g_main_loop_run(loop);
    g_main_loop_unref(loop);
    // If the object died during the loop, no member is touched and -1 is returned.
    if (alive.expired()) return -1;
    modalLoop_ = outer;
    if (owner) owner->SetSensitive(true);
    return closeCode_;
}

void WindowBase::Close(int code) {
    // The code is stored before destroying, so ShowModal hands back this value.
    closeCode_ = code;
    if (IsWindow()) native_->Destroy();
}

void WindowBase::CenterWindow() {
    if (!native_) return;
    const Rect rect = native_->GetWindowRect();
    const Rect work = native_->GetWorkArea();
    // Centres over the owner when it is shown and not minimised, otherwise over the work area.
    const Rect around = owner_ && owner_->GetNative() && owner_->GetNative()->IsVisible() &&
                                !owner_->GetNative()->IsMinimized()
                            ? owner_->GetNative()->GetWindowRect()
                            : work;
    int x = around.left + (around.Width() - rect.Width()) / 2;
    int y = around.top + (around.Height() - rect.Height()) / 2;
    // Keep the window on the work area.
    x = std::max(work.left, std::min(x, work.right - rect.Width()));
    y = std::max(work.top, std::min(y, work.bottom - rect.Height()));
    native_->Move({x, y});
}

void WindowBase::Minimize() {
    if (native_) native_->Minimize();
}

void WindowBase::Maximize() {
    if (native_) native_->Maximize();
}

void WindowBase::Restore() {
    if (native_) native_->Restore();
}

bool WindowBase::SetIcon(int resourceId) {
    const auto bytes = platform::FindResource("ICON", resourceId);
    // The resource lookup happens even without a native window; either failure returns false.
    if (!native_ || bytes.empty()) return false;
    cairo_surface_t* picture = ImageCache::DecodePng(bytes.data(), bytes.size());
    if (!picture) return false;
    native_->SetIcon(picture);
    cairo_surface_destroy(picture);
    return true;
}

void WindowBase::PostCustomMessage(unsigned id, uintptr_t wParam, intptr_t lParam) {
    // Always through the loop, even from the window thread itself.
    auto* posted = new PostedMessage{alive_, this, {Message::kCustom, wParam, lParam, id}};
    GSource* source = g_idle_source_new();
    // Idle sources default to idle priority. Default priority lets the message run alongside other
    // events rather than after all pending work.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The destroy notifier frees the message whether the source ran or was destroyed without
    // running.
    g_source_set_callback(source, &WindowBase::OnPosted, posted,
                          [](gpointer data) { delete static_cast<PostedMessage*>(data); });
    g_source_attach(source, context_);
    // After this unref the context holds the only reference, until the source runs once.
    g_source_unref(source);
}

gboolean WindowBase::OnPosted(gpointer data) {
    auto* posted = static_cast<PostedMessage*>(data);
    // G_SOURCE_REMOVE makes each posted message run at most once.
    if (!posted->alive.expired()) posted->window->DispatchMessage(posted->message);
    return G_SOURCE_REMOVE;
}

void WindowBase::AddMessageObserver(MessageObserver* observer) {
    // Duplicates are not rejected. An observer added twice is called twice, and one
    // RemoveMessageObserver call removes every copy.
    observers_.push_back(observer);
}

void WindowBase::RemoveMessageObserver(MessageObserver* observer) {
    std::erase(observers_, observer);
}

}  // namespace skinui
