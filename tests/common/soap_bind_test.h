// An empty service: the bind test needs the runtime, not a binding.
