#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class Image;
class Text;

// A choice of one option. A click or submit opens a list of the options below the control (on
// its own canvas above everything, with a transparent blocker behind it that closes the list when
// pressed); choosing an item sets `value`, shows it in the caption and closes the list; cancel
// (Escape) closes it unchanged. The list's items are buttons, so the arrow keys and submit work
// in it as anywhere else.
class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    static constexpr int kListSortingOrder = 30000;

    // Raised with the new index when the value changes, on the main thread.
    Event<int> onValueChanged;

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();

    int value() const { return value_; }
    // Clamped to the options; -1 only when there are none.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);

    Text* captionText() const { return captionText_.get(); }
    void SetCaptionText(Text* text);
    Image* captionImage() const { return captionImage_.get(); }
    void SetCaptionImage(Image* image);
    // Height of one list item, canvas units.
    float itemHeight() const { return itemHeight_; }
    void SetItemHeight(float value) { itemHeight_ = value; }

    bool IsExpanded() const { return static_cast<bool>(list_); }
    void Show();
    void Hide();
    void RefreshShownValue();
    // The list's item objects while it is open, in option order.
    std::vector<GameObject*> items() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;
    void OnCancel() override;
    void OnDeactivated() override;

private:
    int Clamp(int index) const;
    void Choose(int index);

    std::vector<OptionData> options_;
    int value_ = 0;
    Ref<Text> captionText_;
    Ref<Image> captionImage_;
    float itemHeight_ = 40.0f;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    std::vector<Ref<GameObject>> items_;
};

}  // namespace engine::ui
