#pragma once
// Clang's thread-safety analysis (-Wthread-safety): which lock guards a piece of state, and
// which functions need it held or must not hold it, written where the compiler checks them.
// Other compilers see nothing.

#if defined(__clang__)
#define QUILLON_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUILLON_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define QUILLON_CAPABILITY(name) QUILLON_THREAD_ANNOTATION(capability(name))
// A guard that holds a lock from its construction to its destruction.
#define QUILLON_SCOPED_CAPABILITY QUILLON_THREAD_ANNOTATION(scoped_lockable)
// State read and written only with the lock held.
#define QUILLON_GUARDED_BY(lock) QUILLON_THREAD_ANNOTATION(guarded_by(lock))
#define QUILLON_PT_GUARDED_BY(lock) QUILLON_THREAD_ANNOTATION(pt_guarded_by(lock))
// The caller holds the lock / must not hold it.
#define QUILLON_REQUIRES(...) QUILLON_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define QUILLON_EXCLUDES(...) QUILLON_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function takes the lock and returns holding it / releases one the caller held.
#define QUILLON_ACQUIRE(...) QUILLON_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QUILLON_RELEASE(...) QUILLON_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// Checks at run time that the lock is held; the analysis takes it as held from there on.
#define QUILLON_ASSERT_CAPABILITY(lock) QUILLON_THREAD_ANNOTATION(assert_capability(lock))
// The function returns a reference to this lock.
#define QUILLON_RETURN_CAPABILITY(lock) QUILLON_THREAD_ANNOTATION(lock_returned(lock))
// A function the analysis cannot follow; each use says why.
#define QUILLON_NO_THREAD_SAFETY_ANALYSIS QUILLON_THREAD_ANNOTATION(no_thread_safety_analysis)
