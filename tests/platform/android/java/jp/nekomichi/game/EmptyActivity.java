package jp.nekomichi.game;

// A host activity that offers none of the game's methods.
public final class EmptyActivity {
}
